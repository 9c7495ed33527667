#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tracklore {

// Model text is UTF-16 as typed. Positions are 1-based and count code units,
// so a slice may hold half of a surrogate pair.

// At most `count` code units of `text` from 1-based `position` on; fewer near
// the end, none past it.
constexpr std::u16string_view SliceText(std::u16string_view text, std::size_t position,
                                        std::size_t count)
{
    if (position == 0 || position > text.size())
        return {};
    return text.substr(position - 1, count);
}

// Folds only A-Z; full-width and other non-ASCII letters stay as they are.
constexpr char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
std::u16string AsciiLower(std::u16string_view text);

// Whether AsciiLower(code) equals `key` as a whole text (same length, same
// characters), without building the folded copy. `key` is in lower case.
constexpr bool EqualsFolded(std::u16string_view code, std::u16string_view key)
{
    if (code.size() != key.size())
        return false;
    for (std::size_t i = 0; i < code.size(); ++i)
        if (AsciiLower(code[i]) != key[i])
            return false;
    return true;
}

// The pieces one after another, in a single allocation.
inline std::u16string Concat(std::initializer_list<std::u16string_view> parts)
{
    std::size_t size = 0;
    for (auto part : parts)
        size += part.size();
    std::u16string joined(size, u'\0');
    char16_t *out = joined.data();
    for (auto part : parts)
        out = std::char_traits<char16_t>::copy(out, part.data(), part.size()) + part.size();
    return joined;
}

// One row of a lookup table: a code in lower case and the line it stands for.
struct CodeLine {
    std::u16string_view code;
    std::u16string_view line;
};

// An ordered table of codes with the line for a code that matches no row.
struct CodeTable {
    std::span<const CodeLine> rows;
    std::u16string_view otherwise;
};

// The line of the first row whose code equals AsciiLower(code), or the
// table's catch-all line.
std::u16string_view LookupLine(const CodeTable &table, std::u16string_view code);

} // namespace tracklore
