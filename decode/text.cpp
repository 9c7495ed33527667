#include "text.h"

#include <algorithm>

namespace tracklore {

std::u16string AsciiLower(std::u16string_view text)
{
    std::u16string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    });
    return lower;
}

std::u16string Concat(std::initializer_list<std::u16string_view> parts)
{
    std::size_t size = 0;
    for (auto part : parts)
        size += part.size();
    std::u16string joined;
    joined.reserve(size);
    for (auto part : parts)
        joined.append(part);
    return joined;
}

std::u16string_view LookupLine(const CodeTable &table, std::u16string_view code)
{
    const auto row = std::ranges::find(table.rows, code, &CodeLine::code);
    return row == table.rows.end() ? table.otherwise : row->line;
}

} // namespace tracklore
