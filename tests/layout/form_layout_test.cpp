#include "form1.h"
#include "form_layout.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

using namespace tracklore;

namespace tracklore::form {
bool operator==(const Rect &a, const Rect &b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
std::ostream &operator<<(std::ostream &out, const Rect &rect)
{
    return out << rect.left << ',' << rect.top << ' ' << rect.width << 'x' << rect.height;
}
} // namespace tracklore::form

namespace {

form::Layout Form1At(int dpi)
{
    return form::LayOut(form::Form1, form::kForm1Controls, dpi);
}

TEST(FormLayout, At96DpiIsTheDescription)
{
    const form::Layout layout = Form1At(96);
    EXPECT_EQ(layout.clientWidth, form::Form1.clientWidth);
    EXPECT_EQ(layout.clientHeight, form::Form1.clientHeight);
    EXPECT_EQ(layout.fontHeight, form::Form1.font.pixelHeight);
    ASSERT_EQ(layout.controls.size(), form::kForm1Controls.size());
    for (const form::Control *control : form::kForm1Controls) {
        SCOPED_TRACE(Utf8(control->name));
        const form::PlacedControl &placed = layout.Of(*control);
        EXPECT_EQ(placed.place, control->place);
        EXPECT_EQ(placed.fontHeight, control->font.pixelHeight);
    }
}

// Every figure scaled from 96 dpi and rounded to the nearest pixel, halves
// up; the docked ones then stacked from the bottom edge.
TEST(FormLayout, ScalesEveryPlaceAndFontAlike)
{
    struct Case {
        const char *scale;
        int dpi;
        int clientWidth, clientHeight;
        form::Rect label, edit, memo, statusBar, link;
        int windowFont, editFont, memoFont, linkFont;
    };
    constexpr Case cases[] = {
        {"100 %",
         96,
         501,
         442,
         {8, 8, 84, 12},
         {8, 24, 485, 70},
         {0, 112, 501, 311},
         {0, 423, 501, 19},
         {416, 3, 72, 13},
         12,
         48,
         20,
         11},
        {"125 %",
         120,
         626,
         553,
         {10, 10, 105, 15},
         {10, 30, 606, 88},
         {0, 140, 626, 389},
         {0, 529, 626, 24},
         {520, 4, 90, 16},
         15,
         60,
         25,
         14},
        // 423 x 1.5 and 19 x 1.5 both round up: rounded alone, the bar would
        // hang a pixel below the window.
        {"150 %",
         144,
         752,
         663,
         {12, 12, 126, 18},
         {12, 36, 728, 105},
         {0, 167, 752, 467},
         {0, 634, 752, 29},
         {624, 5, 108, 20},
         18,
         72,
         30,
         17},
        {"175 %",
         168,
         877,
         774,
         {14, 14, 147, 21},
         {14, 42, 849, 123},
         {0, 197, 877, 544},
         {0, 741, 877, 33},
         {728, 5, 126, 23},
         21,
         84,
         35,
         19},
        {"200 %",
         192,
         1002,
         884,
         {16, 16, 168, 24},
         {16, 48, 970, 140},
         {0, 224, 1002, 622},
         {0, 846, 1002, 38},
         {832, 6, 144, 26},
         24,
         96,
         40,
         22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        const form::Layout layout = Form1At(c.dpi);
        EXPECT_EQ(layout.clientWidth, c.clientWidth);
        EXPECT_EQ(layout.clientHeight, c.clientHeight);
        EXPECT_EQ(layout.Of(form::RzLabel1).place, c.label) << "RzLabel1";
        EXPECT_EQ(layout.Of(form::Edit1).place, c.edit) << "Edit1";
        EXPECT_EQ(layout.Of(form::Memo1).place, c.memo) << "Memo1";
        EXPECT_EQ(layout.Of(form::RzStatusBar1).place, c.statusBar) << "RzStatusBar1";
        EXPECT_EQ(layout.Of(form::RzURLLabel1).place, c.link) << "RzURLLabel1";
        EXPECT_EQ(layout.fontHeight, c.windowFont) << "window font";
        EXPECT_EQ(layout.Of(form::RzLabel1).fontHeight, c.windowFont) << "RzLabel1 font";
        EXPECT_EQ(layout.Of(form::Edit1).fontHeight, c.editFont) << "Edit1 font";
        EXPECT_EQ(layout.Of(form::Memo1).fontHeight, c.memoFont) << "Memo1 font";
        EXPECT_EQ(layout.Of(form::RzURLLabel1).fontHeight, c.linkFont) << "RzURLLabel1 font";
    }
}

// At any dpi, not only the ones in the table: the status bar on the bottom
// edge, Memo1 down to it, both the full width; nothing outside the window.
TEST(FormLayout, DockedControlsStayDockedAtEveryDpi)
{
    for (int dpi = 72; dpi <= 480; ++dpi) {
        SCOPED_TRACE(dpi);
        const form::Layout layout = Form1At(dpi);
        const form::Rect &bar = layout.Of(form::RzStatusBar1).place;
        const form::Rect &memo = layout.Of(form::Memo1).place;
        EXPECT_EQ(bar.top + bar.height, layout.clientHeight) << "status bar off the bottom edge";
        EXPECT_EQ(memo.top + memo.height, bar.top) << "Memo1 not down to the status bar";
        EXPECT_EQ(bar.width, layout.clientWidth) << "status bar not the full width";
        EXPECT_EQ(memo.width, layout.clientWidth) << "Memo1 not the full width";
        const form::Rect &edit = layout.Of(form::Edit1).place;
        EXPECT_LE(edit.top + edit.height, memo.top) << "Edit1 runs into Memo1";
        const form::Rect &link = layout.Of(form::RzURLLabel1).place;
        EXPECT_LE(link.left + link.width, bar.width) << "link beyond the status bar";
        EXPECT_LE(link.top + link.height, bar.height) << "link below the status bar";
    }
}

TEST(FormLayout, OfAControlNotLaidOutThrows)
{
    const form::Layout layout = form::LayOut(form::Form1, {}, 144);
    EXPECT_THROW(static_cast<void>(layout.Of(form::Edit1)), std::out_of_range);
}

} // namespace
