// Prints the lines the decoding core gives for one model text, one line each,
// in UTF-8: what the window's result area must show for that text. The tests
// that drive the real window compare what they copy out of it with this.
//   decode_lines <model text in UTF-8> [what stands for a lone surrogate, "?" by default]

#include "decode.h"
#include "utf8.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Invalid bytes become U+FFFD; the input comes from the test scripts, which
// only pass what they typed or read back from the window.
std::u16string FromUtf8(std::string_view in)
{
    std::u16string out;
    for (std::size_t i = 0; i < in.size();) {
        const auto b = static_cast<unsigned char>(in[i]);
        const std::size_t length = b < 0x80           ? 1
                                   : (b >> 5) == 0x6  ? 2
                                   : (b >> 4) == 0xE  ? 3
                                   : (b >> 3) == 0x1E ? 4
                                                      : 0;
        bool ok = length != 0 && i + length <= in.size();
        char32_t c = length == 1   ? b
                     : length == 2 ? b & 0x1Fu
                     : length == 3 ? b & 0x0Fu
                                   : b & 0x07u;
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto cont = static_cast<unsigned char>(in[i + k]);
            ok = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3Fu);
        }
        if (!ok) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += length;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: decode_lines <model text> [lone surrogate]\n", stderr);
        return 2;
    }
    // What the clipboard gives for a lone surrogate: "?" from Qt, U+FFFD
    // from Wine.
    const char *loneSurrogate = argc == 3 ? argv[2] : "?";
    tracklore::LineList lines;
    tracklore::DecodeRun(FromUtf8(argv[1]), lines);
    for (const auto &line : lines.lines)
        std::printf("%s\n", Utf8(line, loneSurrogate).c_str());
    return 0;
}
