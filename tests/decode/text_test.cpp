/*
 * Checks the text helpers on their own: slicing by position, lower-casing and looking up a code's
 * line.
 */
#include "text.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <array>

using namespace tracklore;

namespace {

TEST(SliceText, CountsFromOneAndStopsAtTheEnd)
{
    struct Case {
        std::size_t position, count;
        std::u16string_view slice;
    };
    // The text has eleven characters, so a slice of two from position 11 is just the final S, and
    // positions 12 and 99 give an empty slice, not an error.
    constexpr Case cases[] = {
        {1, 2, u"ST"}, {4, 3, u"500"}, {10, 2, u"AS"},          {11, 2, u"S"},
        {12, 2, u""},  {99, 1, u""},   {1, 99, u"ST3500418AS"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SliceText(u"ST3500418AS", c.position, c.count), c.slice)
            << "position " << c.position << " count " << c.count;
    EXPECT_EQ(SliceText(u"", 1, 1), u"");
}

TEST(AsciiLower, FoldsOnlyAsciiCapitals)
{
    EXPECT_EQ(AsciiLower(u"AZaz@[`{09"), u"azaz@[`{09");
    // Full-width, dotted/dotless I, Kelvin sign and long s stay as they are.
    EXPECT_EQ(AsciiLower(u"ＳＴ\u0130\u0131\u212A\u017F"), u"ＳＴ\u0130\u0131\u212A\u017F");
}

TEST(LookupLine, FirstWholeMatchWinsElseCatchAll)
{
    static constexpr std::array rows{
        CodeLine{u"a", u"first a"},
        CodeLine{u"as", u"as"},
        CodeLine{u"a", u"second a"},
    };
    constexpr CodeTable table{rows, u"other"};
    EXPECT_EQ(LookupLine(table, u"a"), u"first a");
    EXPECT_EQ(LookupLine(table, u"as"), u"as");
    // Begins with both keys, "a" and "as", but equals neither, so a match on the beginning would
    // be wrong here.
    EXPECT_EQ(LookupLine(table, u"asx"), u"other");
    EXPECT_EQ(LookupLine(table, u""), u"other");
}

} // namespace
