#include "text.h"

#include <algorithm>

namespace tracklore {

std::u16string AsciiLower(std::u16string_view text)
{
    std::u16string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char16_t c) { return AsciiLower(c); });
    return lower;
}

std::u16string_view LookupLine(const CodeTable &table, std::u16string_view code)
{
    const auto row = std::ranges::find_if(table.rows, [code](const CodeLine &candidate) {
        return EqualsFolded(code, candidate.code);
    });
    return row == table.rows.end() ? table.otherwise : row->line;
}

} // namespace tracklore
