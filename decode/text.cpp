#include "text.h"

#include <algorithm>

// The algorithms take iterators rather than ranges: the web build's libc++
// has no std::ranges algorithms.

namespace tracklore {

std::u16string AsciiLower(std::u16string_view text)
{
    std::u16string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char16_t c) { return AsciiLower(c); });
    return lower;
}

std::u16string_view LookupLine(const CodeTable &table, std::u16string_view code)
{
    const auto row = std::find_if(table.rows.begin(), table.rows.end(),
                                  [code](const CodeLine &candidate) {
                                      return EqualsFolded(code, candidate.code);
                                  });
    return row == table.rows.end() ? table.otherwise : row->line;
}

} // namespace tracklore
