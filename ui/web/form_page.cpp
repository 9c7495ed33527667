// Prints the page's HTML and CSS from the form description, so that every
// place, size, font, caption and accessible name of the page is the window's.
// Run at build time (under node, as the web build makes it for wasm):
//   form_page <site folder>    writes index.html and form1.css there

#include "form1.h"
#include "website.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tracklore::form;

// A Windows edit control's own limit, which the Qt field shares.
constexpr int kEditMaxLength = 32767;
// On a screen narrower than the form, the smallest text.
constexpr int kPhoneMinFontPx = 12;
// The smallest target a pointer can hit, on every screen (WCAG 2.2, 2.5.8).
constexpr int kMinTargetPx = 24;

std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        const auto put = [&out](char32_t byte) { out += static_cast<char>(byte); };
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Text for HTML, as content or inside a quoted attribute.
std::string Html(std::u16string_view text)
{
    std::string out;
    for (const char c : Utf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Px(int pixels) { return std::to_string(pixels) + "px"; }

// CSS system colours, so the page follows the desktop's theme as the window
// does.
std::string_view Css(SystemColor color)
{
    switch (color) {
    case SystemColor::ButtonFace:
        return "ButtonFace";
    case SystemColor::Highlight:
        return "Highlight";
    case SystemColor::WindowText:
        break;
    }
    return "CanvasText";
}

std::string FontFamilies(const Font &font)
{
    std::string list;
    for (std::u16string_view family : font.families)
        list += "\"" + Utf8(family) + "\", ";
    return list + "sans-serif";
}

std::string FontRules(const Font &font)
{
    std::string rules = "font-family: " + FontFamilies(font) + "; font-size: " +
                        Px(font.pixelHeight) + "; color: " + std::string(Css(font.color)) + ";";
    if (font.underline)
        rules += " text-decoration: underline;";
    return rules;
}

std::string Id(const Control &control) { return "#" + Utf8(control.name); }

std::string Place(const Rect &place)
{
    return "left: " + Px(place.left) + "; top: " + Px(place.top) + "; width: " +
           Px(place.width) + "; height: " + Px(place.height) + ";";
}

std::string Accessible(const tracklore::form::Accessible &accessible)
{
    return " aria-label=\"" + Html(accessible.name) + "\" aria-description=\"" +
           Html(accessible.description) + "\"";
}

// The first stop in the tab order takes the focus when the window shows.
const Control &FirstStop()
{
    const Control *first = nullptr;
    for (const Control *control : kForm1Controls)
        if (control->tabStop && (first == nullptr || control->tabOrder < first->tabOrder))
            first = control;
    return *first;
}

std::string Page()
{
    const auto focus = [](const Control &control) {
        return &control == &FirstStop() ? std::string(" autofocus") : std::string();
    };
    std::string page = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
    // No inline script or style anywhere, and nothing from another origin.
    // WebKit knows no manifest-src and reports it as an error, so the
    // manifest is what default-src allows: the same origin, as every fetch
    // with a directive of its own is named here, 'none' where the page needs
    // nothing of its kind.
    page += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; "
            "script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
            "connect-src 'self'; worker-src 'self'; font-src 'none'; media-src 'none'; "
            "frame-src 'none'; child-src 'none'; object-src 'none'; base-uri 'none'; "
            "form-action 'none'\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>" + Html(Form1.caption) + "</title>\n";
    page += "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n";
    page += "<link rel=\"icon\" href=\"icons/org.tracklore.Tracklore.svg\" type=\"image/svg+xml\">\n";
    page += "<link rel=\"stylesheet\" href=\"form1.css\">\n";
    page += "<script src=\"tracklore.js\" defer></script>\n";
    page += "</head>\n<body>\n";
    page += "<main id=\"" + Html(Form1.name) + "\">\n";
    page += "<h1>" + Html(Form1.caption) + "</h1>\n";
    // In the form's tab order, Memo1 first as the focus starts there, each
    // label just before the field it names; the style sheet places them.
    page += "<textarea id=\"" + Html(Memo1.name) + "\"" + focus(Memo1) +
            Accessible(kMemo1Accessible) + " autocomplete=\"off\" spellcheck=\"false\">" +
            Html(Memo1.caption) + "</textarea>\n";
    page += "<div id=\"" + Html(RzLabel1.name) + "\">" + Html(RzLabel1.caption) + "</div>\n";
    page += "<input id=\"" + Html(Edit1.name) + "\" type=\"text\" value=\"" + Html(Edit1.caption) +
            "\" maxlength=\"" + std::to_string(kEditMaxLength) + "\"" + focus(Edit1) +
            Accessible(kEdit1Accessible) +
            " autocomplete=\"off\" autocapitalize=\"off\" spellcheck=\"false\">\n";
    page += "<div id=\"" + Html(RzStatusBar1.name) + "\">";
    page += "<a id=\"" + Html(RzURLLabel1.name) + "\" href=\"" + Html(tracklore::kWebsiteUrl) +
            "\" target=\"_blank\" rel=\"noopener noreferrer\"" +
            Accessible(kRzURLLabel1Accessible) + ">" + Html(RzURLLabel1.caption) + "</a>";
    page += "</div>\n</main>\n</body>\n</html>\n";
    return page;
}

std::string Style()
{
    // The description's places are those of the window at 96 dpi, which is
    // one CSS pixel each, docking included.
    const auto placed = [](const Control &control) -> const Rect & { return control.place; };
    const struct {
        int clientWidth, clientHeight;
    } layout{Form1.clientWidth, Form1.clientHeight};

    std::string css;
    css += "html, body { margin: 0; background: " + std::string(Css(Form1.background)) + "; }\n";
    css += "#" + Utf8(Form1.name) + " { position: relative; box-sizing: border-box; width: " +
           Px(layout.clientWidth) + "; height: " + Px(layout.clientHeight) +
           "; margin: 0 auto; background: " + std::string(Css(Form1.background)) + "; " +
           FontRules(Form1.font) + " }\n";
    for (const Control *control : kForm1Controls) {
        css += Id(*control) + " { position: absolute; box-sizing: border-box; margin: 0; " +
               Place(placed(*control)) + " " + FontRules(control->font) + " }\n";
    }
    css += Id(RzLabel1) + ", " + Id(RzURLLabel1) + " { line-height: 1; white-space: nowrap; }\n";
    css += Id(Edit1) + " { padding: 0 2px; }\n";
    // Editable, no scroll bars, long lines wrap.
    css += Id(Memo1) + " { resize: none; overflow: hidden; padding: 2px; white-space: pre-wrap; "
                       "overflow-wrap: anywhere; }\n";
    css += Id(RzStatusBar1) + " { border: 0; }\n";
    // The link's box is a 24-pixel-high target: it grows up to the status
    // bar's top edge, no further (Memo1 ends there), and the rest down past
    // the form's bottom; its text stays where the form puts it.
    const Rect &link = placed(RzURLLabel1);
    const int up = std::min(link.top, std::max(0, kMinTargetPx - link.height));
    const int down = std::max(0, kMinTargetPx - link.height - up);
    css += Id(RzURLLabel1) + " { top: " + Px(link.top - up) + "; height: " +
           Px(link.height + up + down) + "; padding: " + Px(up) + " 0 " + Px(down) + "; }\n";
    // A link that keeps its colour once visited. Not the form's Highlight:
    // browsers make that a selection's background, as light as #3399ff in
    // Firefox, which leaves the link's text no contrast on ButtonFace;
    // LinkText is each engine's colour for links, dark enough on it.
    css += Id(RzURLLabel1) + ":link, " + Id(RzURLLabel1) + ":visited, " + Id(RzURLLabel1) +
           ":hover, " + Id(RzURLLabel1) + ":active { color: LinkText; cursor: pointer; }\n";
    // The form's caption as the page's heading, for a screen reader only:
    // the browser shows it as the tab's title, as the window's title bar does.
    css += "h1 { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; "
           "border: 0; overflow: hidden; clip-path: inset(50%); white-space: nowrap; "
           "font-size: inherit; }\n";

    // Narrower than the form (a phone): reflow to the screen's width instead
    // of shrinking, top to bottom in the form's order, keeping the gaps
    // between the controls; the field and the area take the full width.
    std::vector<const Control *> stacked;
    for (const Control *control : kForm1Controls)
        if (control != &RzURLLabel1)
            stacked.push_back(control);
    // Iterators rather than ranges: the web build's libc++ has no std::ranges
    // algorithms.
    std::sort(stacked.begin(), stacked.end(), [&](const Control *a, const Control *b) {
        return placed(*a).top < placed(*b).top;
    });

    css += "@media (max-width: " + Px(layout.clientWidth - 1) + ") {\n";
    css += "#" + Utf8(Form1.name) +
           " { width: auto; height: auto; min-height: 100vh; min-height: 100dvh; display: flex; "
           "flex-direction: column; }\n";
    int bottom = 0;
    int order = 1;
    for (const Control *control : stacked) {
        const Rect &place = placed(*control);
        const int inset = control->dock == Dock::Bottom ? 0 : place.left;
        css += Id(*control) + " { position: static; order: " + std::to_string(order++) +
               "; width: auto; margin: " + Px(place.top - bottom) + " " + Px(inset) + " 0; font-size: " +
               Px(std::max(control->font.pixelHeight, kPhoneMinFontPx)) + "; }\n";
        bottom = place.top + place.height;
    }
    // The label and the status bar take the height of their text; the area
    // grows with its lines and takes the rest of the screen.
    css += Id(RzLabel1) + ", " + Id(RzStatusBar1) + " { height: auto; }\n";
    css += Id(Memo1) + " { flex: 1 0 auto; min-height: " + Px(placed(Memo1).height) +
           "; field-sizing: content; }\n";
    css += Id(RzStatusBar1) + " { display: flex; justify-content: flex-end; }\n";
    css += Id(RzURLLabel1) + " { position: static; width: auto; height: auto; min-width: " +
           Px(kMinTargetPx) + "; min-height: " + Px(kMinTargetPx) +
           "; display: inline-flex; align-items: center; padding: 0 " +
           Px(Form1.clientWidth - placed(RzURLLabel1).left - placed(RzURLLabel1).width) +
           "; font-size: " + Px(std::max(RzURLLabel1.font.pixelHeight, kPhoneMinFontPx)) + "; }\n";
    css += "}\n";
    return css;
}

bool Write(const std::string &path, const std::string &text)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: form_page <site folder>\n", stderr);
        return 2;
    }
    const std::string site = argv[1];
    if (!Write(site + "/index.html", Page()) || !Write(site + "/form1.css", Style())) {
        std::fprintf(stderr, "form_page: cannot write into %s\n", site.c_str());
        return 1;
    }
    return 0;
}
