/*
 * Checks the lines the decoder gives for a drive's model text. Case rows go through Decode, which
 * runs DecodeRun on a fresh list, and the whole result must match in text, number and order. Row
 * tables compare a single line at a fixed index, so that the codes of one lookup table can be
 * tried without spelling out the rest. The plain tests at the end handle the list themselves: they
 * reuse it between runs, or pass in RecordingLines, to show when it is cleared and what is left in
 * it after a failure.
 */
#include "decode.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tracklore;

namespace {

using Lines = std::vector<std::u16string>;

// Lines that several cases share.
constexpr std::u16string_view kSeagate = u"硬盘厂家：希捷";
// Compared character for character, so the punctuation has to stay as it is: most labels use the
// full-width colon, the platter line an ASCII one.
constexpr std::u16string_view kSeagate35Half = u"硬盘尺寸：3.5英寸，厚度为25mm的半高速硬盘";
// Expected when the third character has no row, as in ST2 or STA, and also when there is none, as
// in plain ST.
constexpr std::u16string_view kSeagateUnknownSize = u"硬盘尺寸：未知";
constexpr std::u16string_view kSerialAta = u"硬盘接口：Serial ATA，即 SATA 硬盘接口;";
constexpr std::u16string_view kUltraAta =
    u"硬盘接口：Ultra ATA，即普通IDE/EIDE接口，这是大多数桌面硬盘所采用的接口类型;";
// The catch-all of the interface table: it stands for an unknown pair of letters and for a model
// that ends before the interface.
constexpr std::u16string_view kUnknownInterface = u"硬盘接口：未能识别;";
constexpr std::u16string_view kWD = u"硬盘厂家：西部数据";
constexpr std::u16string_view kWD35GB = u"硬盘尺寸：3.5寸,GB级";
constexpr std::u16string_view kWDUnknownSize = u"硬盘尺寸：未识别";
constexpr std::u16string_view kCaviar = u"硬盘系列：WD Caviar,桌面级硬盘";
constexpr std::u16string_view kWDUnknownSeries = u"硬盘系列：未识别";

// Starts from an empty list, so a case can't see lines of another. A cache failure doesn't reach
// the caller: DecodeRun ends the run and the lines so far come back.
Lines Decode(std::u16string_view model)
{
    LineList list;
    DecodeRun(model, list);
    return list.lines;
}

std::string Show(const Lines &lines)
{
    std::string shown;
    for (const auto &line : lines)
        shown += "\n  " + Utf8(line);
    // Without this text, an empty list would leave nothing after "expected:" or "actual:" in the
    // message.
    return shown.empty() ? " (none)" : shown;
}

// Row names for parameterised tests.
struct NameOf {
    // A template, so that it serves both Case and Row; a parameter type just needs a name member.
    // GoogleTest wants these names unique within one instantiation and made of ASCII letters and
    // digits, without blanks or hyphens.
    template <class Param> std::string operator()(const testing::TestParamInfo<Param> &row) const
    {
        return row.param.name;
    }
};

// One model and its complete output. The views point into string literals, which last as long as
// the program; a view of a temporary string would dangle by the time the test runs.
struct Case {
    const char *name; // test name: says what broke
    std::u16string_view model;
    // In the order of output. An empty list means that the model must give no lines at all.
    std::vector<std::u16string_view> lines;
};

// GoogleTest finds this through the namespace of Case, so it has to stay beside the type. Without
// it, a failing parameter would be shown as raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class DecodeRunLines : public testing::TestWithParam<Case> {};

TEST_P(DecodeRunLines, GivesExactly)
{
    const Case &c = GetParam();
    // Turns the views into strings, to have the same type as the actual lines. The range
    // constructor builds the elements in place, which the explicit string constructor from a view
    // requires.
    const Lines expected(c.lines.begin(), c.lines.end());
    const Lines actual = Decode(c.model);
    EXPECT_EQ(actual, expected) << "model " << Utf8(c.model) << "\nexpected:" << Show(expected)
                                << "\nactual:" << Show(actual);
}

// ST3500418AS reads as 3 for the size, 500 for the capacity, 4 for the cache, 1 for the platters,
// 8 for the version and AS for the interface. The cache digit is a power of two: 4 gives 16MB, 0
// gives 1MB, 9 gives 512MB. The capacity's width doesn't follow from the model's length: ST350
// 418AS is eleven characters long too, yet gives 50, and the blank then lands on the cache.
const Case kSeagateCases[] = {
    {"ThreeDigitCapacity",
     u"ST3500418AS",
     {kSeagate, kSeagate35Half, u"硬盘大小：500GB", u"硬盘缓存：16MB", u"硬盘盘片:1片",
      u"硬盘版本号：8", kSerialAta}},
    {"OneLetterInterfaceAtEnd",
     u"ST3500418A",
     {kSeagate, kSeagate35Half, u"硬盘大小：500GB", u"硬盘缓存：16MB", u"硬盘盘片:1片",
      u"硬盘版本号：8", kUltraAta}},
    {"FourDigitCapacity",
     u"ST31000528AS",
     {kSeagate, kSeagate35Half, u"硬盘大小：1000GB", u"硬盘缓存：32MB", u"硬盘盘片:2片",
      u"硬盘版本号：8", kSerialAta}},
    {"TwoDigitCapacity",
     u"ST318436LW",
     {kSeagate, kSeagate35Half, u"硬盘大小：18GB", u"硬盘缓存：16MB", u"硬盘盘片:3片",
      u"硬盘版本号：6", u"硬盘接口：68针Ultra-2 SCSI（LVD）的接口;"}},
    {"EmptyInterfaceSliceIsCatchAll",
     u"ST380011A",
     {kSeagate, kSeagate35Half, u"硬盘大小：800GB", u"硬盘缓存：2MB", u"硬盘盘片:1片",
      u"硬盘版本号：A", kUnknownInterface}},
    {"CacheDigitZeroIsOneMB",
     u"ST34000000AS",
     {kSeagate, kSeagate35Half, u"硬盘大小：4000GB", u"硬盘缓存：1MB", u"硬盘盘片:0片",
      u"硬盘版本号：0", kSerialAta}},
    {"TopCacheDigitIs512MB",
     u"ST9100900",
     {kSeagate, u"硬盘尺寸：尺寸2.5英寸的硬盘", u"硬盘大小：100GB", u"硬盘缓存：512MB",
      u"硬盘盘片:0片", u"硬盘版本号：0", kUnknownInterface}},
    {"LowerCaseKeepsCopiedCase",
     u"st380011a",
     {kSeagate, kSeagate35Half, u"硬盘大小：800GB", u"硬盘缓存：2MB", u"硬盘盘片:1片",
      u"硬盘版本号：a", kUnknownInterface}},
    {"MixedCasePrefixAndInterface",
     u"sT3500418aS",
     {kSeagate, kSeagate35Half, u"硬盘大小：500GB", u"硬盘缓存：16MB", u"硬盘盘片:1片",
      u"硬盘版本号：8", kSerialAta}},
    {"CopiedFieldsAreNotChecked",
     u"ST3ab4XyAS",
     {kSeagate, kSeagate35Half, u"硬盘大小：abGB", u"硬盘缓存：16MB", u"硬盘盘片:X片",
      u"硬盘版本号：y", kSerialAta}},
    {"TrailingCharactersIgnored",
     u"ST3500418ASXYZ",
     {kSeagate, kSeagate35Half, u"硬盘大小：500GB", u"硬盘缓存：16MB", u"硬盘盘片:1片",
      u"硬盘版本号：8", kSerialAta}},
    // The cache character fails to convert: the run stops after three lines.
    {"ShortModelStopsAtCache", u"st3", {kSeagate, kSeagate35Half, u"硬盘大小：GB"}},
    {"PrefixAloneStopsAtCache", u"ST", {kSeagate, kSeagateUnknownSize, u"硬盘大小：GB"}},
    {"LetterCacheStopsAfterCapacity",
     u"ST2000DM001",
     {kSeagate, kSeagateUnknownSize, u"硬盘大小：000GB"}},
    {"BlankCacheStopsAfterCapacity", u"ST350 418AS", {kSeagate, kSeagate35Half, u"硬盘大小：50GB"}},
    {"FullWidthDigitIsNoCacheDigit",
     u"ST350４418AS",
     {kSeagate, kSeagate35Half, u"硬盘大小：50GB"}},
    // Half of a surrogate pair is copied as it stands.
    {"SurrogatePairSplitByCapacity",
     u"ST35\U0001F600",
     {kSeagate, kSeagate35Half, u"硬盘大小：5\xD83DGB"}},
    {"SurrogatePairSplitByVersion",
     u"ST350041\U0001F600AS",
     {kSeagate, kSeagate35Half, u"硬盘大小：500GB", u"硬盘缓存：16MB", u"硬盘盘片:1片",
      u"硬盘版本号：\xD83D", kUnknownInterface}},
};
// The prefix goes into the full test name, so tables that share DecodeRunLines may repeat a row
// name among them.
INSTANTIATE_TEST_SUITE_P(Seagate, DecodeRunLines, testing::ValuesIn(kSeagateCases), NameOf{});

// Digits are gathered from the whole text after WD, and their number places the letters: the size
// letter is at 3 plus the number of digits, the series letter right after it. WD5000AAKS has four
// digits, so positions 7 and 8 are read. In WD５0AA only the 0 counts, so the size is read from
// position 4, the 0 itself, and the series from position 5, an A.
const Case kWDCases[] = {
    {"FourDigits", u"WD5000AAKS", {kWD, u"硬盘容量：5000GB", kWD35GB, kCaviar}},
    // The highest digit: a test that stops short of '9' would drop it and
    // read the 9 as the size letter.
    {"NineIsADigit", u"WD9AA", {kWD, u"硬盘容量：9GB", kWD35GB, kCaviar}},
    {"LowerCase", u"wd10eads", {kWD, u"硬盘容量：10GB", u"硬盘尺寸：3.5寸,TB级", kCaviar}},
    {"NotebookNewFormatSeries",
     u"WD5000BEVT",
     {kWD, u"硬盘容量：5000GB", u"硬盘尺寸：2.5寸,GB级", u"硬盘系列：3.5寸,TB级(新格式)"}},
    {"NoDigits", u"WDAAKS", {kWD, u"硬盘容量：GB", kWD35GB, kCaviar}},
    {"PrefixAlone", u"WD", {kWD, u"硬盘容量：GB", kWDUnknownSize, kWDUnknownSeries}},
    // Digits after the letters count too and push the letter positions right:
    // the size letter here is A (position 5), not the E after the first digit.
    {"LaterDigitsShiftLetters", u"WD1EA2", {kWD, u"硬盘容量：12GB", kWD35GB, kWDUnknownSeries}},
    {"FullLabelDigitsRunTogether",
     u"WD5000AAKS-00YGA0",
     {kWD, u"硬盘容量：5000000GB", kWDUnknownSize, kWDUnknownSeries}},
    {"SizeLetterDHasNoRow", u"WD5000DA", {kWD, u"硬盘容量：5000GB", kWDUnknownSize, kCaviar}},
    {"SeriesLetterFHasNoRow", u"WD5000AF", {kWD, u"硬盘容量：5000GB", kWD35GB, kWDUnknownSeries}},
    {"SeriesLetterGHasNoRow", u"WD5000AG", {kWD, u"硬盘容量：5000GB", kWD35GB, kWDUnknownSeries}},
    {"FullWidthDigitIsNoDigit", u"WD５0AA", {kWD, u"硬盘容量：0GB", kWDUnknownSize, kCaviar}},
};
INSTANTIATE_TEST_SUITE_P(WesternDigital, DecodeRunLines, testing::ValuesIn(kWDCases), NameOf{});

// Only ASCII letters fold: look-alikes that Unicode case mapping would turn
// into s, t, w, d or k must not be taken for them.
const Case kNoFoldCases[] = {
    {"Empty", u"", {}},
    {"WordSeagate", u"Seagate", {}},
    {"LeadingBlank", u" ST3500418AS", {}},
    {"FullWidthS", u"ＳT3500418AS", {}},
    {"LongS", u"\u017FT3500418AS", {}},
    {"DotlessIAfterPrefix", u"S\u0131", {}},
    {"FullWidthWD", u"ＷＤ5000AAKS", {}},
    {"KelvinSignSeriesLetter",
     u"WD5000A\u212A",
     {kWD, u"硬盘容量：5000GB", kWD35GB, kWDUnknownSeries}},
    {"DottedCapitalIInterface",
     u"ST3500418\u0130",
     {kSeagate, kSeagate35Half, u"硬盘大小：500GB", u"硬盘缓存：16MB", u"硬盘盘片:1片",
      u"硬盘版本号：8", kUnknownInterface}},
};
// The last two rows do begin like a model and give their full set of lines; there the look-alike
// sits in a letter position and must end in the catch-all. K has a series row, so a folded Kelvin
// sign would show up as a wrong line.
INSTANTIATE_TEST_SUITE_P(NotAModel, DecodeRunLines, testing::ValuesIn(kNoFoldCases), NameOf{});

// Every row of the two Seagate tables, reached through a model.
struct Row {
    const char *name;
    std::u16string_view model;
    // The one line compared. The model has to carry the run at least that far.
    std::u16string_view line;
};
void PrintTo(const Row &r, std::ostream *os)
{
    *os << r.name;
}

class SeagateFormFactor : public testing::TestWithParam<Row> {};
TEST_P(SeagateFormFactor, IsSecondLine)
{
    const Lines lines = Decode(GetParam().model);
    // Leaves the test before lines[1] is read beyond the end of a short result.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], GetParam().line) << Utf8(lines[1]);
}
// These models end at the size code, so the run stops at the missing cache digit. The size line
// comes before that and is still there.
const Row kFormFactorRows[] = {
    {"Code1", u"ST1", u"硬盘尺寸：3.5英寸，厚度为41mm的全高硬盘"},
    {"Code3", u"ST3", kSeagate35Half},
    {"Code4", u"ST4", u"硬盘尺寸：5.25英寸，厚度为82mm的硬盘"},
    {"Code5", u"ST5", u"硬盘尺寸：3.5英寸，厚度为19mm的硬盘"},
    {"Code9", u"ST9", u"硬盘尺寸：尺寸2.5英寸的硬盘"},
    {"Code2", u"ST2", kSeagateUnknownSize},
    {"Letter", u"STA", kSeagateUnknownSize},
};
INSTANTIATE_TEST_SUITE_P(Rows, SeagateFormFactor, testing::ValuesIn(kFormFactorRows), NameOf{});

class SeagateInterface : public testing::TestWithParam<Row> {};
TEST_P(SeagateInterface, IsLastOfSevenLines)
{
    const Lines lines = Decode(GetParam().model);
    // Seven lines mean a run that got past the cache; the interface is the last of them.
    ASSERT_EQ(lines.size(), 7u) << Show(lines);
    EXPECT_EQ(lines[6], GetParam().line) << Utf8(lines[6]);
}
// The first nine characters stay the same, so that just the slice of up to two characters from
// position 10 varies. A trailing blank counts as a character: "W " isn't W.
const Row kInterfaceRows[] = {
    {"A", u"ST3500418A", kUltraAta},
    {"AS", u"ST3500418AS", kSerialAta},
    {"AG", u"ST3500418ag", u"硬盘接口：笔记本电脑专用的ATA的接口;"},
    {"N", u"ST3500418N", u"硬盘接口：50针Ultra SCSI的接口，其数据传输率为20MB/s;"},
    {"W", u"ST3500418W", u"硬盘接口：68针Ultra SCSI接口，其数据传输率为40MB/s ;"},
    {"WC", u"ST3500418WC", u"硬盘接口：80针Ultra SCSI的接口;"},
    {"FC", u"ST3500418FC", u"硬盘接口：光纤，可提供高达100MB/s的数据传输率，并且支持热拔插;"},
    {"WD", u"ST3500418WD", u"硬盘接口：68针Ultra Wide SCSI的接口;"},
    {"LW", u"ST3500418LW", u"硬盘接口：68针Ultra-2 SCSI（LVD）的接口;"},
    {"LC", u"ST3500418LC", u"硬盘接口：80针Ultra-2 SCSI（LVD）的接口;"},
    // A one-letter key never matches a two-character slice.
    {"AFollowedByX", u"ST3500418AX", kUnknownInterface},
    {"NFollowedByX", u"ST3500418NX", kUnknownInterface},
    {"WFollowedByBlank", u"ST3500418W ", kUnknownInterface},
    {"UnknownPair", u"ST3500418SA", kUnknownInterface},
};
INSTANTIATE_TEST_SUITE_P(Rows, SeagateInterface, testing::ValuesIn(kInterfaceRows), NameOf{});

class WDSeries : public testing::TestWithParam<Row> {};
TEST_P(WDSeries, IsFourthLine)
{
    const Lines lines = Decode(GetParam().model);
    ASSERT_EQ(lines.size(), 4u) << Show(lines);
    EXPECT_EQ(lines[3], GetParam().line) << Utf8(lines[3]);
}
// The size letter is held at A while the eighth character varies. This table and the size table
// differ: D has a row here but none there, F and G the other way round.
const Row kSeriesRows[] = {
    {"A", u"WD5000AA", kCaviar},
    {"B", u"WD5000AB", u"硬盘系列：硬盘系列,GB级"},
    {"C", u"WD5000AC", u"硬盘系列：1.0寸,GB级"},
    {"D", u"WD5000AD", u"硬盘系列：3.5寸,TB级"},
    {"E", u"WD5000AE", u"硬盘系列：3.5寸,TB级(新格式)"},
    {"H", u"WD5000AH", u"硬盘系列：2.5-3.5寸,适配器"},
    {"J", u"WD5000AJ", u"硬盘系列：2.5-3.5寸,背板适配器"},
    {"K", u"WD5000AK", u"硬盘系列：2.5寸,TB级"},
    {"L", u"WD5000AL", u"硬盘系列：2.5寸,TB级"},
    {"M", u"WD5000Am", u"硬盘系列：2.5寸,TB级"},
    {"V", u"WD5000AV", u"硬盘系列：2.5寸,TB级"},
    {"Y", u"WD5000AY", u"硬盘系列：2.5寸,TB级"},
};
INSTANTIATE_TEST_SUITE_P(Rows, WDSeries, testing::ValuesIn(kSeriesRows), NameOf{});

class WDSize : public testing::TestWithParam<Row> {};
TEST_P(WDSize, IsThirdLine)
{
    const Lines lines = Decode(GetParam().model);
    ASSERT_EQ(lines.size(), 4u) << Show(lines);
    EXPECT_EQ(lines[2], GetParam().line) << Utf8(lines[2]);
}
// The models end at the size letter, so no series letter follows; the run still gives four lines,
// the fourth being the unknown series.
const Row kSizeRows[] = {
    {"A", u"WD5000A", kWD35GB},
    {"B", u"WD5000B", u"硬盘尺寸：2.5寸,GB级"},
    {"C", u"WD5000C", u"硬盘尺寸：1.0寸,GB级"},
    {"E", u"WD5000e", u"硬盘尺寸：3.5寸,TB级"},
    {"F", u"WD5000F", u"硬盘尺寸：3.5寸,TB级(新格式)"},
    {"G", u"WD5000G", u"硬盘尺寸：2.5-3.5寸,适配器"},
    {"H", u"WD5000H", u"硬盘尺寸：2.5-3.5寸,背板适配器"},
    {"J", u"WD5000J", u"硬盘尺寸：2.5寸,TB级"},
};
INSTANTIATE_TEST_SUITE_P(Rows, WDSize, testing::ValuesIn(kSizeRows), NameOf{});

// Calls the Seagate decoder directly, because DecodeRun would hold the exception back. The maker,
// size and capacity lines were appended before the throw and stay.
TEST(SeagateDecoder, RaisesCacheFailureAfterThirdLine)
{
    LineList list;
    EXPECT_THROW(DecodeSeagateModel(u"ST2000DM001", list), CacheConversionError);
    EXPECT_EQ(list.lines.size(), 3u);
}

TEST(DecodeRun, EmptiesLinesLeftFromBefore)
{
    LineList list;
    DecodeRun(u"ST3500418AS", list);
    // Text that is no model must clear the list as well, or the seven lines of the previous run
    // would remain.
    DecodeRun(u"", list);
    EXPECT_TRUE(list.lines.empty()) << Show(list.lines);

    DecodeRun(u"ST2000DM001", list);
    DecodeRun(u"WD5000AAKS", list);
    // Three lines left from the stopped run would make this seven.
    EXPECT_EQ(list.lines.size(), 4u) << Show(list.lines);
}

TEST(DecodeRun, SameTextTwiceGivesSameLines)
{
    LineList list;
    DecodeRun(u"st3", list);
    const Lines first = list.lines;
    DecodeRun(u"st3", list);
    EXPECT_EQ(list.lines, first);
}

// A list that records what is done to it and can fail on a chosen append, the
// way an exhausted allocator would.
class RecordingLines final : public ResultLines {
  public:
    // The count of appends starts at 0, so the default of -1 never matches and no append fails.
    explicit RecordingLines(int failOnAppend = -1) : failOnAppend_(failOnAppend) {}
    // Leaves a marker instead of emptying the log, so that a test can see when the clearing took
    // place.
    void Clear() override { log.push_back(u"<clear>"); }
    void Append(std::u16string line) override
    {
        // Counts from 0 and throws before the line is logged, so the log holds just the lines that
        // were accepted.
        if (appends_++ == failOnAppend_)
            throw std::bad_alloc();
        log.push_back(std::move(line));
    }
    Lines log;

  private:
    int failOnAppend_;
    int appends_ = 0;
};

TEST(DecodeRun, ClearsBeforeTheFirstLine)
{
    RecordingLines lines;
    DecodeRun(u"WD", lines);
    // The marker and the four lines of a WD model.
    ASSERT_EQ(lines.log.size(), 5u);
    EXPECT_EQ(lines.log[0], u"<clear>");
}

TEST(DecodeRun, ContainsAnyFailureAndKeepsEarlierLines)
{
    // Appends 0 and 1, the maker and the capacity, succeed; the third one, the size, throws
    // bad_alloc. The run must end there without a further line or a second clearing.
    RecordingLines lines(/*failOnAppend=*/2);
    EXPECT_NO_THROW(DecodeRun(u"WD5000AAKS", lines));
    EXPECT_EQ(lines.log, (Lines{u"<clear>", std::u16string(kWD), u"硬盘容量：5000GB"}));
}

} // namespace
