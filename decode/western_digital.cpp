/*
 * Turns a model starting with "wd", in either case, into four result lines: maker, capacity, size
 * and series. The digits gathered for the capacity also locate the two letters, which are looked
 * up in separate tables. Other texts append nothing, so DecodeRun can call this after the Seagate
 * decoder without checking the maker.
 */
#include "decode.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace tracklore {
namespace {

using namespace std::string_view_literals;

constexpr std::array kSizes{
    CodeLine{u"a", u"硬盘尺寸：3.5寸,GB级"},
    CodeLine{u"b", u"硬盘尺寸：2.5寸,GB级"},
    CodeLine{u"c", u"硬盘尺寸：1.0寸,GB级"},
    CodeLine{u"e", u"硬盘尺寸：3.5寸,TB级"},
    CodeLine{u"f", u"硬盘尺寸：3.5寸,TB级(新格式)"},
    CodeLine{u"g", u"硬盘尺寸：2.5-3.5寸,适配器"},
    CodeLine{u"h", u"硬盘尺寸：2.5-3.5寸,背板适配器"},
    CodeLine{u"j", u"硬盘尺寸：2.5寸,TB级"},
};
constexpr CodeTable kSizeTable{kSizes, u"硬盘尺寸：未识别"};

constexpr std::array kSeries{
    CodeLine{u"a", u"硬盘系列：WD Caviar,桌面级硬盘"},
    CodeLine{u"b", u"硬盘系列：硬盘系列,GB级"},
    CodeLine{u"c", u"硬盘系列：1.0寸,GB级"},
    CodeLine{u"d", u"硬盘系列：3.5寸,TB级"},
    CodeLine{u"e", u"硬盘系列：3.5寸,TB级(新格式)"},
    CodeLine{u"h", u"硬盘系列：2.5-3.5寸,适配器"},
    CodeLine{u"j", u"硬盘系列：2.5-3.5寸,背板适配器"},
    CodeLine{u"k", u"硬盘系列：2.5寸,TB级"},
    CodeLine{u"l", u"硬盘系列：2.5寸,TB级"},
    CodeLine{u"m", u"硬盘系列：2.5寸,TB级"},
    CodeLine{u"v", u"硬盘系列：2.5寸,TB级"},
    CodeLine{u"y", u"硬盘系列：2.5寸,TB级"},
};
constexpr CodeTable kSeriesTable{kSeries, u"硬盘系列：未识别"};

} // namespace

void DecodeWDModel(std::u16string_view model, ResultLines &lines)
{
    if (!EqualsFolded(SliceText(model, 1, 2), u"wd"))
        return;

    lines.Append(std::u16string(u"硬盘厂家：西部数据"sv));

    // Every digit of the model counts, wherever it stands, shown as gathered.
    std::u16string digits;
    std::copy_if(model.begin(), model.end(), std::back_inserter(digits),
                 [](char16_t c) { return c >= u'0' && c <= u'9'; });
    lines.Append(Concat({u"硬盘容量："sv, digits, u"GB"sv}));

    // The two letters sit right after the prefix and as many characters as
    // there are digits.
    const std::size_t n = digits.size();
    // WD5000AAKS has four digits, so n is 4 and the letters at positions 7 and 8, both A, are
    // looked up. When the text ends too soon the slice is empty, matches no row and gives the
    // table's catch-all line, which keeps the count at four.
    lines.Append(std::u16string(LookupLine(kSizeTable, SliceText(model, n + 3, 1))));
    lines.Append(std::u16string(LookupLine(kSeriesTable, SliceText(model, n + 4, 1))));
}

} // namespace tracklore
