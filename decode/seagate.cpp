#include "decode.h"
#include "text.h"

#include <array>
#include <string>

namespace tracklore {
namespace {

using namespace std::string_view_literals;

constexpr std::array kFormFactors{
    CodeLine{u"1", u"硬盘尺寸：3.5英寸，厚度为41mm的全高硬盘"},
    CodeLine{u"3", u"硬盘尺寸：3.5英寸，厚度为25mm的半高速硬盘"},
    CodeLine{u"4", u"硬盘尺寸：5.25英寸，厚度为82mm的硬盘"},
    CodeLine{u"5", u"硬盘尺寸：3.5英寸，厚度为19mm的硬盘"},
    CodeLine{u"9", u"硬盘尺寸：尺寸2.5英寸的硬盘"},
};
constexpr CodeTable kFormFactorTable{kFormFactors, u"硬盘尺寸：未知"};

// One-letter codes match only when the model ends right after that letter.
constexpr std::array kInterfaces{
    CodeLine{u"a", u"硬盘接口：Ultra ATA，即普通IDE/EIDE接口，这是大多数桌面硬盘所采用的接口类型;"},
    CodeLine{u"as", u"硬盘接口：Serial ATA，即 SATA 硬盘接口;"},
    CodeLine{u"ag", u"硬盘接口：笔记本电脑专用的ATA的接口;"},
    CodeLine{u"n", u"硬盘接口：50针Ultra SCSI的接口，其数据传输率为20MB/s;"},
    CodeLine{u"w", u"硬盘接口：68针Ultra SCSI接口，其数据传输率为40MB/s ;"},
    CodeLine{u"wc", u"硬盘接口：80针Ultra SCSI的接口;"},
    CodeLine{u"fc", u"硬盘接口：光纤，可提供高达100MB/s的数据传输率，并且支持热拔插;"},
    CodeLine{u"wd", u"硬盘接口：68针Ultra Wide SCSI的接口;"},
    CodeLine{u"lw", u"硬盘接口：68针Ultra-2 SCSI（LVD）的接口;"},
    CodeLine{u"lc", u"硬盘接口：80针Ultra-2 SCSI（LVD）的接口;"},
};
constexpr CodeTable kInterfaceTable{kInterfaces, u"硬盘接口：未能识别;"};

// The capacity has 2, 3 or 4 digits, told apart by zeros at positions 6 and
// 7; every later field follows it. A model too short for position 6 or 7
// counts as having no zero there.
std::size_t CapacityWidth(std::u16string_view model)
{
    if (SliceText(model, 6, 1) != u"0"sv)
        return 2;
    if (SliceText(model, 7, 1) != u"0"sv)
        return 3;
    return 4;
}

// 2 to the power of the cache digit, in MB.
std::u16string_view CacheMegabytes(std::u16string_view cacheCharacter)
{
    static constexpr std::array<std::u16string_view, 10> kPowersOfTwo{
        u"1", u"2", u"4", u"8", u"16", u"32", u"64", u"128", u"256", u"512"};
    if (cacheCharacter.size() != 1 || cacheCharacter[0] < u'0' || cacheCharacter[0] > u'9')
        throw CacheConversionError();
    return kPowersOfTwo[static_cast<std::size_t>(cacheCharacter[0] - u'0')];
}

} // namespace

void DecodeSeagateModel(std::u16string_view model, ResultLines &lines)
{
    if (!EqualsFolded(SliceText(model, 1, 2), u"st"))
        return;

    lines.Append(std::u16string(u"硬盘厂家：希捷"sv));
    lines.Append(std::u16string(LookupLine(kFormFactorTable, SliceText(model, 3, 1))));

    const std::size_t w = CapacityWidth(model);
    lines.Append(Concat({u"硬盘大小："sv, SliceText(model, 4, w), u"GB"sv}));
    lines.Append(Concat({u"硬盘缓存："sv, CacheMegabytes(SliceText(model, 4 + w, 1)), u"MB"sv}));
    lines.Append(Concat({u"硬盘盘片:"sv, SliceText(model, 5 + w, 1), u"片"sv}));
    lines.Append(Concat({u"硬盘版本号："sv, SliceText(model, 6 + w, 1)}));
    lines.Append(std::u16string(LookupLine(kInterfaceTable, SliceText(model, 7 + w, 2))));
}

} // namespace tracklore
