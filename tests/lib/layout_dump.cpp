// Prints the form description laid out at one dpi, as JSON in UTF-8: the
// window's client size and font height, and for every control its place
// within the client area, its place within its parent, its font height,
// caption, tab order and what a screen reader must announce for it; also the
// address the link opens. The window tests take every place, size and text
// from this, so that nothing of the form is written a second time.
//   layout_dump [dpi, 96 by default]

#include "form1.h"
#include "form_layout.h"
#include "utf8.h"
#include "website.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace tracklore;

std::string Json(std::u16string_view text)
{
    std::string out = "\"";
    for (const char c : Utf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string Rect(const form::Rect &r)
{
    return "{\"left\": " + std::to_string(r.left) + ", \"top\": " + std::to_string(r.top) +
           ", \"width\": " + std::to_string(r.width) + ", \"height\": " + std::to_string(r.height) +
           "}";
}

// The controls a user works with, and what each announces.
const form::Accessible *AccessibleOf(const form::Control &control)
{
    if (&control == &form::Edit1)
        return &form::kEdit1Accessible;
    if (&control == &form::Memo1)
        return &form::kMemo1Accessible;
    if (&control == &form::RzURLLabel1)
        return &form::kRzURLLabel1Accessible;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    const int dpi = argc > 1 ? std::atoi(argv[1]) : 96;
    if (argc > 2 || dpi < 24 || dpi > 960) {
        std::fputs("usage: layout_dump [dpi, 96 by default]\n", stderr);
        return 2;
    }
    const form::Layout layout = form::LayOut(form::Form1, form::kForm1Controls, dpi);
    const form::Rect &bar = layout.Of(form::RzStatusBar1).place;

    std::printf("{\n  \"dpi\": %d,\n  \"website\": %s,\n", dpi, Json(kWebsiteUrl).c_str());
    std::printf("  \"window\": {\"name\": %s, \"caption\": %s, \"width\": %d, \"height\": %d, "
                "\"font\": %d},\n",
                Json(form::Form1.name).c_str(), Json(form::Form1.caption).c_str(),
                layout.clientWidth, layout.clientHeight, layout.fontHeight);
    std::printf("  \"controls\": {");
    const char *separator = "\n";
    for (const form::PlacedControl &placed : layout.controls) {
        const form::Control &control = *placed.control;
        // The link's place is within the status bar.
        const bool inBar = &control == &form::RzURLLabel1;
        form::Rect inClient = placed.place;
        if (inBar) {
            inClient.left += bar.left;
            inClient.top += bar.top;
        }
        std::printf("%s    %s: {\"rect\": %s, \"place\": %s, \"parent\": %s, \"font\": %d, "
                    "\"caption\": %s, \"tab_order\": %d, \"tab_stop\": %s",
                    separator, Json(control.name).c_str(), Rect(inClient).c_str(),
                    Rect(placed.place).c_str(),
                    Json(inBar ? form::RzStatusBar1.name : form::Form1.name).c_str(),
                    placed.fontHeight, Json(control.caption).c_str(), control.tabOrder,
                    control.tabStop ? "true" : "false");
        if (const form::Accessible *accessible = AccessibleOf(control))
            std::printf(", \"accessible\": {\"name\": %s, \"description\": %s}",
                        Json(accessible->name).c_str(), Json(accessible->description).c_str());
        std::printf("}");
        separator = ",\n";
    }
    std::printf("\n  }\n}\n");
    return 0;
}
