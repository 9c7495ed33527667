// The contrast helper both desktop front-ends pick the link's colour with,
// on the colours real schemes give.

#include "text_contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace tracklore::contrast {
std::ostream &operator<<(std::ostream &out, Rgb c)
{
    return out << '(' << int(c.red) << ' ' << int(c.green) << ' ' << int(c.blue) << ')';
}
} // namespace tracklore::contrast

namespace {

using tracklore::contrast::ContrastRatio;
using tracklore::contrast::kReadable;
using tracklore::contrast::ReadableOn;
using tracklore::contrast::Rgb;

struct Scheme {
    const char *name;
    Rgb face, text, link, highlight;
};

// Fusion's palette; GTK's Adwaita:dark as Qt 6.4's gtk3 theme gives it (link
// and highlight alike); qt6ct's "darker"; Wine 8's and Windows 10's system
// colours; Windows' High Contrast White and Black.
constexpr Scheme kFusion{"Fusion", {0xef, 0xef, 0xef}, {0, 0, 0}, {0, 0, 0xff}, {0x30, 0x8c, 0xc6}};
constexpr Scheme kAdwaitaDark{
    "AdwaitaDark", {50, 50, 50}, {240, 240, 240}, {48, 140, 198}, {48, 140, 198}};
constexpr Scheme kQt6ctDarker{
    "qt6ctDarker", {0x42, 0x42, 0x45}, {0xff, 0xff, 0xff}, {0x09, 0x86, 0xd3}, {0x12, 0x60, 0x8a}};
constexpr Scheme kWine{"Wine", {245, 245, 245}, {0, 0, 0}, {224, 224, 224}, {48, 150, 250}};
constexpr Scheme kWindows10{"Windows10", {240, 240, 240}, {0, 0, 0}, {0, 102, 204}, {0, 120, 215}};
constexpr Scheme kHighContrastWhite{
    "HighContrastWhite", {255, 255, 255}, {0, 0, 0}, {0, 0, 159}, {55, 0, 110}};
constexpr Scheme kHighContrastBlack{
    "HighContrastBlack", {0, 0, 0}, {255, 255, 255}, {255, 255, 0}, {26, 235, 255}};

// The figures the issue and the platform notes give, each to two decimals.
struct Ratio {
    const char *what;
    Rgb a, b;
    double ratio;
};

void PrintTo(const Ratio &r, std::ostream *out)
{
    *out << r.what;
}

class ContrastRatioOf : public testing::TestWithParam<Ratio> {};

TEST_P(ContrastRatioOf, MatchesTheMeasuredFigure)
{
    const Ratio &r = GetParam();
    EXPECT_NEAR(ContrastRatio(r.a, r.b), r.ratio, 0.005);
    EXPECT_DOUBLE_EQ(ContrastRatio(r.a, r.b), ContrastRatio(r.b, r.a)) << "not symmetric";
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ContrastRatioOf,
    testing::Values(
        Ratio{"BlackOnWhiteIs21", {0, 0, 0}, {255, 255, 255}, 21.0},
        Ratio{"SameColourIs1", {120, 30, 200}, {120, 30, 200}, 1.0},
        Ratio{"FusionHighlightOnButton", kFusion.highlight, kFusion.face, 3.21},
        Ratio{"AdwaitaDarkHighlightOnButton", kAdwaitaDark.highlight, kAdwaitaDark.face, 3.48},
        Ratio{"Qt6ctDarkerHighlightOnButton", kQt6ctDarker.highlight, kQt6ctDarker.face, 1.46},
        Ratio{"WineHighlightOnButtonFace", kWine.highlight, kWine.face, 2.80},
        Ratio{"WineHotTrackingOnButtonFace", kWine.link, kWine.face, 1.21},
        Ratio{"Windows10HighlightOnButtonFace", kWindows10.highlight, kWindows10.face, 3.95},
        Ratio{"Windows10HotTrackingOnButtonFace", kWindows10.link, kWindows10.face, 4.88}),
    [](const testing::TestParamInfo<Ratio> &row) { return std::string(row.param.what); });

struct Pick {
    Scheme scheme;
    bool linkKept; // the scheme's own link colour reads already
};

void PrintTo(const Pick &p, std::ostream *out)
{
    *out << p.scheme.name;
}

class LinkColourIn : public testing::TestWithParam<Pick> {};

TEST_P(LinkColourIn, ReadsAndStaysNearTheSchemesLink)
{
    const auto &[s, linkKept] = GetParam();
    const Rgb picked = ReadableOn(s.link, s.face, s.text);
    const double ratio = ContrastRatio(picked, s.face);
    EXPECT_GE(ratio, kReadable) << picked << " on " << s.face;
    if (linkKept) {
        EXPECT_EQ(picked, s.link) << "a link colour that reads was changed";
        return;
    }
    EXPECT_NE(picked, s.text) << "went all the way to the text colour";
    EXPECT_LT(ratio, kReadable + 0.3) << "further from the link colour than it takes";
    // On the way from the link colour to the text colour: its hue, not another's.
    for (auto channel : {&Rgb::red, &Rgb::green, &Rgb::blue})
        EXPECT_TRUE(std::clamp(picked.*channel, std::min(s.link.*channel, s.text.*channel),
                               std::max(s.link.*channel, s.text.*channel)) == picked.*channel)
            << picked << " is off the way from " << s.link << " to " << s.text;
}

INSTANTIATE_TEST_SUITE_P(Schemes, LinkColourIn,
                         testing::Values(Pick{kFusion, true}, Pick{kAdwaitaDark, false},
                                         Pick{kQt6ctDarker, false}, Pick{kWine, false},
                                         Pick{kWindows10, true}, Pick{kHighContrastWhite, true},
                                         Pick{kHighContrastBlack, true}),
                         [](const testing::TestParamInfo<Pick> &row) {
                             return std::string(row.param.scheme.name);
                         });

// A scheme whose text colour is no better than its link: black or white,
// whichever reads, rather than a colour that does not.
TEST(LinkColour, ReadsWhereTheSchemesTextDoesNot)
{
    struct Case {
        const char *what;
        Rgb face, text, link;
    };
    constexpr Case cases[] = {
        {"grey on a mid-grey face", {119, 119, 119}, {150, 150, 150}, {100, 100, 160}},
        {"light on a light face", {230, 230, 230}, {200, 200, 200}, {180, 180, 250}},
        {"dark on a dark face", {20, 20, 30}, {60, 60, 60}, {30, 40, 90}},
    };
    for (const Case &c : cases) {
        const Rgb picked = ReadableOn(c.link, c.face, c.text);
        EXPECT_GE(ContrastRatio(picked, c.face), kReadable) << c.what << ": " << picked;
    }
}

} // namespace
