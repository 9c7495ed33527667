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

// A length of the form in rem: its pixels at 96 dpi when the user's font
// size is the browsers' default of 16 px, and as much larger as that is.
// Sixteenths have at most four decimals, so the default size is exact.
std::string Rem(int pixels)
{
    if (pixels == 0)
        return "0";
    const int tenThousandths = (pixels < 0 ? -pixels : pixels) * 625;
    std::string fraction = std::to_string(10000 + tenThousandths % 10000).substr(1);
    while (fraction.back() == '0')
        fraction.pop_back();
    return (pixels < 0 ? "-" : "") + std::to_string(tenThousandths / 10000) +
           (fraction.empty() ? "" : "." + fraction) + "rem";
}

// CSS system colours, so the page follows the desktop's theme as the window
// does.
std::string_view Css(SystemColor color)
{
    switch (color) {
    case SystemColor::ButtonFace:
        return "ButtonFace";
    case SystemColor::Link:
        // Each engine's colour for links, which reads on ButtonFace in its
        // light, dark and forced colours alike (tests/web/test_schemes.py).
        return "LinkText";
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
                        Rem(font.pixelHeight) + "; color: " + std::string(Css(font.color)) + ";";
    if (font.underline)
        rules += " text-decoration: underline;";
    return rules;
}

std::string Id(const Control &control) { return "#" + Utf8(control.name); }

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
    // The core on its way with the page rather than after the script: the
    // script's fetch of it takes this answer (connect-src allows it).
    page += "<link rel=\"preload\" href=\"tracklore.wasm\" as=\"fetch\" type=\"application/wasm\" "
            "crossorigin>\n";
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
    // Read-only until the script listens to its keys: a key that came
    // before would change the field with no decoding before it.
    page += "<input id=\"" + Html(Edit1.name) + "\" type=\"text\" value=\"" + Html(Edit1.caption) +
            "\" maxlength=\"" + std::to_string(kEditMaxLength) + "\" readonly" + focus(Edit1) +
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
    // The description's places are those of the window at 96 dpi, one CSS
    // pixel each at the default font size, in rem so that they follow the
    // user's font size. The controls stand in a column in the form's order,
    // top to bottom, each after the gap above it: a control whose text grows
    // past its place (a minimum font size enlarges small text alone)
    // pushes those below it down rather than under them.
    const auto placed = [](const Control &control) -> const Rect & { return control.place; };
    std::vector<const Control *> stacked;
    for (const Control *control : kForm1Controls)
        if (control != &RzURLLabel1)
            stacked.push_back(control);
    // Iterators rather than ranges: the web build's libc++ has no std::ranges
    // algorithms.
    std::sort(stacked.begin(), stacked.end(), [&](const Control *a, const Control *b) {
        return placed(*a).top < placed(*b).top;
    });
    const std::string form = "#" + Utf8(Form1.name);

    std::string css;
    // Light or dark as the system asks, the system colours with it.
    css += ":root { color-scheme: light dark; }\n";
    css += "html, body { margin: 0; background: " + std::string(Css(Form1.background)) + "; }\n";
    css += form + " { position: relative; box-sizing: border-box; display: flex; "
                  "flex-direction: column; width: " +
           Rem(Form1.clientWidth) + "; min-height: " + Rem(Form1.clientHeight) +
           "; margin: 0 auto; background: " + std::string(Css(Form1.background)) + "; " +
           FontRules(Form1.font) + " }\n";
    // In a dark scheme the form stands on the canvas: WebKitGTK keeps its
    // button face light grey under a dark theme, which leaves the light text
    // none of its contrast, and Chromium's dark one, #6b6b6b, leaves the link
    // 2.2:1.
    css += "@media (prefers-color-scheme: dark) { html, body, " + form +
           " { background: Canvas; } }\n";
    int bottom = 0;
    int order = 1;
    for (const Control *control : stacked) {
        const Rect &place = placed(*control);
        const int right = Form1.clientWidth - place.left - place.width;
        css += Id(*control) + " { box-sizing: border-box; flex: none; order: " +
               std::to_string(order++) + "; margin: " + Rem(place.top - bottom) + " " + Rem(right) +
               " 0 " + Rem(place.left) + "; width: " + Rem(place.width) + "; height: " +
               Rem(place.height) + "; " +
               FontRules(control->font) + " }\n";
        bottom = place.top + place.height;
    }
    // The label holds one line of text: as wide and as high as its place,
    // or as its text where that is larger; so do the status bar and the
    // link below.
    css += Id(RzLabel1) + " { align-self: flex-start; width: max-content; min-width: " +
           Rem(placed(RzLabel1).width) + "; height: auto; min-height: " +
           Rem(placed(RzLabel1).height) + "; }\n";
    css += Id(RzLabel1) + ", " + Id(RzURLLabel1) + " { line-height: 1; white-space: nowrap; }\n";
    css += Id(Edit1) + " { padding: 0 " + Rem(2) + "; }\n";
    // Editable, no scroll bars, long lines wrap.
    css += Id(Memo1) + " { resize: none; overflow: hidden; padding: " + Rem(2) +
           "; white-space: pre-wrap; overflow-wrap: anywhere; }\n";
    // The link keeps its distance from the status bar's right edge, so that
    // a longer text grows to the left, within the form.
    const Rect &link = placed(RzURLLabel1);
    css += Id(RzStatusBar1) + " { border: 0; height: auto; min-height: " +
           Rem(placed(RzStatusBar1).height) +
           "; display: flex; justify-content: flex-end; align-items: flex-start; padding-right: " +
           Rem(placed(RzStatusBar1).width - link.left - link.width) + "; }\n";
    // The link's box is a 24-pixel-high target: it grows up to the status
    // bar's top edge, no further (Memo1 ends there), and the rest down past
    // the form's bottom, which the status bar does not grow by; its text
    // stays where the form puts it.
    const int up = std::min(link.top, std::max(0, kMinTargetPx - link.height));
    const int down = std::max(0, kMinTargetPx - link.height - up);
    const int past = std::max(0, link.top + link.height + down - placed(RzStatusBar1).height);
    css += Id(RzURLLabel1) + " { box-sizing: border-box; flex: none; width: max-content; min-width: " +
           Rem(link.width) + "; min-height: " + Rem(link.height + up + down) + "; margin: " +
           Rem(link.top - up) + " 0 " + Rem(-past) + "; padding: " + Rem(up) + " 0 " + Rem(down) +
           "; " + FontRules(RzURLLabel1.font) + " }\n";
    // A link that keeps its one colour once visited, hovered or pressed.
    css += Id(RzURLLabel1) + ":link, " + Id(RzURLLabel1) + ":visited, " + Id(RzURLLabel1) +
           ":hover, " + Id(RzURLLabel1) + ":active { color: LinkText; cursor: pointer; }\n";
    // The form's caption as the page's heading, for a screen reader only:
    // the browser shows it as the tab's title, as the window's title bar does.
    css += "h1 { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; "
           "border: 0; overflow: hidden; clip-path: inset(50%); white-space: nowrap; "
           "font-size: inherit; }\n";

    // Narrower than the form (a phone): reflow to the screen's width instead
    // of shrinking, keeping the gaps between the controls; the field and the
    // area take the full width. A media query's rem is the user's font size.
    css += "@media (max-width: " + Rem(Form1.clientWidth - 1) + ") {\n";
    css += form + " { width: auto; min-height: 100vh; min-height: 100dvh; }\n";
    for (const Control *control : stacked) {
        const Rect &place = placed(*control);
        const int inset = control->dock == Dock::Bottom ? 0 : place.left;
        css += Id(*control) + " { width: auto; margin-left: " + Rem(inset) +
               "; margin-right: " + Rem(inset) + "; font-size: " +
               Rem(std::max(control->font.pixelHeight, kPhoneMinFontPx)) + "; }\n";
    }
    // The label takes the height of its text; the area grows with its
    // lines and takes the rest of the screen.
    css += Id(RzLabel1) + " { align-self: stretch; min-width: 0; min-height: 0; }\n";
    css += Id(Memo1) + " { flex: 1 0 auto; min-height: " + Rem(placed(Memo1).height) +
           "; field-sizing: content; }\n";
    css += Id(RzStatusBar1) + " { min-height: 0; align-items: stretch; padding-right: 0; }\n";
    css += Id(RzURLLabel1) + " { width: auto; min-width: " + Rem(kMinTargetPx) +
           "; min-height: " + Rem(kMinTargetPx) +
           "; margin: 0; display: inline-flex; align-items: center; padding: 0 " +
           Rem(Form1.clientWidth - placed(RzURLLabel1).left - placed(RzURLLabel1).width) +
           "; font-size: " + Rem(std::max(RzURLLabel1.font.pixelHeight, kPhoneMinFontPx)) + "; }\n";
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
