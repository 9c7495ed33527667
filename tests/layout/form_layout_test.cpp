/*
 * Checks how the form description is laid out at different screen resolutions. Form1At lays out
 * the whole form at one dpi, and the tests look up single controls in the result with Of. Fixed
 * tables pin the exact pixels at common scales, and a sweep over many dpi values checks the
 * relations between the controls that rounding could break.
 */
#include "form1.h"
#include "form_layout.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

using namespace tracklore;

namespace tracklore::form {
// GoogleTest's comparison and printing find these two operators through the namespace of Rect, so
// they have to be defined in it and not in the unnamed one below.
bool operator==(const Rect &a, const Rect &b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
// Shows a place as left,top widthxheight, for instance 0,140 626x389.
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
    // 96 dpi is the scale the description is written in, so nothing may be moved or rounded,
    // docked controls included.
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
TEST(FormLayout, ClientAreaAndWindowFontScale)
{
    struct Case {
        int dpi;
        int clientWidth, clientHeight, fontHeight;
    };
    // At 120 dpi the factor is 1.25: 501 becomes 626.25 and so 626, while 442 becomes 552.5 and
    // goes up to 553.
    constexpr Case cases[] = {
        {96, 501, 442, 12},  {120, 626, 553, 15},  {144, 752, 663, 18},
        {168, 877, 774, 21}, {192, 1002, 884, 24},
    };
    for (const Case &c : cases) {
        const form::Layout layout = Form1At(c.dpi);
        EXPECT_EQ(layout.clientWidth, c.clientWidth) << c.dpi << " dpi";
        EXPECT_EQ(layout.clientHeight, c.clientHeight) << c.dpi << " dpi";
        EXPECT_EQ(layout.fontHeight, c.fontHeight) << c.dpi << " dpi";
    }
}

TEST(FormLayout, EveryControlScalesAlike)
{
    struct Case {
        int dpi;
        // Refers to the form's own object instead of a copy, since a placed control points back to
        // that object.
        const form::Control &control;
        form::Rect place;
        int fontHeight;
    };
    // The tops of the docked controls come from subtraction, not from scaling. At 144 dpi the
    // client height of 663 less the bar's 29 gives 634, and that less Memo1's 467 gives 167;
    // scaling Memo1's top of 112 by itself would give 168.
    const Case cases[] = {
        {120, form::RzLabel1, {10, 10, 105, 15}, 15},
        {120, form::Edit1, {10, 30, 606, 88}, 60},
        {120, form::Memo1, {0, 140, 626, 389}, 25},
        {120, form::RzStatusBar1, {0, 529, 626, 24}, 15},
        {120, form::RzURLLabel1, {520, 4, 90, 16}, 14},
        // 423 x 1.5 and 19 x 1.5 both round up: rounded alone, the bar would
        // hang a pixel below the window, and Memo1 over the bar.
        {144, form::RzLabel1, {12, 12, 126, 18}, 18},
        {144, form::Edit1, {12, 36, 728, 105}, 72},
        {144, form::Memo1, {0, 167, 752, 467}, 30},
        {144, form::RzStatusBar1, {0, 634, 752, 29}, 18},
        {144, form::RzURLLabel1, {624, 5, 108, 20}, 17},
        {168, form::RzLabel1, {14, 14, 147, 21}, 21},
        {168, form::Edit1, {14, 42, 849, 123}, 84},
        {168, form::Memo1, {0, 197, 877, 544}, 35},
        {168, form::RzStatusBar1, {0, 741, 877, 33}, 21},
        {168, form::RzURLLabel1, {728, 5, 126, 23}, 19},
        {192, form::RzLabel1, {16, 16, 168, 24}, 24},
        {192, form::Edit1, {16, 48, 970, 140}, 96},
        {192, form::Memo1, {0, 224, 1002, 622}, 40},
        {192, form::RzStatusBar1, {0, 846, 1002, 38}, 24},
        {192, form::RzURLLabel1, {832, 6, 144, 26}, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Utf8(c.control.name) + " at " + std::to_string(c.dpi) + " dpi");
        const form::Layout layout = Form1At(c.dpi);
        const form::PlacedControl &placed = layout.Of(c.control);
        EXPECT_EQ(placed.place, c.place);
        EXPECT_EQ(placed.fontHeight, c.fontHeight);
    }
}

// At any dpi, not only the ones in the table: the status bar on the bottom
// edge, Memo1 down to it, both the full width; nothing outside the window.
TEST(FormLayout, DockedControlsStayDockedAtEveryDpi)
{
    // Goes through every whole dpi value, below 96 too, as a gap or overlap of one pixel may
    // appear at just a few of them.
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
        // The link's place counts from the corner of the status bar, not of the window, so it is
        // held against the bar's width and height alone.
        const form::Rect &link = layout.Of(form::RzURLLabel1).place;
        EXPECT_LE(link.left + link.width, bar.width) << "link beyond the status bar";
        EXPECT_LE(link.top + link.height, bar.height) << "link below the status bar";
    }
}

TEST(FormLayout, OfAControlNotLaidOutThrows)
{
    // Laid out with an empty list of controls, so even a control that belongs to the form has no
    // place to return.
    const form::Layout layout = form::LayOut(form::Form1, {}, 144);
    EXPECT_THROW(static_cast<void>(layout.Of(form::Edit1)), std::out_of_range);
}

} // namespace
