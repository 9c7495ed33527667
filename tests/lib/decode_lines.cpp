// Prints the lines the decoding core gives for one model text: what the
// window's result area must show after a key with that text in the field.
// The window suite compares what it reads back from the window with this.
// Text and lines are UTF-16LE, as the core holds them, so that any text a
// test can type, half surrogate pairs included, passes through as it is;
// each line ends in a line feed.
//   decode_lines < model text > lines

#include "decode.h"

#include <cstdio>
#include <string>

int main()
{
    std::u16string text;
    for (int low; (low = std::getchar()) != EOF;) {
        const int high = std::getchar();
        if (high == EOF) {
            std::fputs("decode_lines: the input is not UTF-16 (an odd number of bytes)\n", stderr);
            return 2;
        }
        text += static_cast<char16_t>(low | (high << 8));
    }
    tracklore::LineList lines;
    tracklore::DecodeRun(text, lines);
    for (std::u16string line : lines.lines) {
        line += u'\n';
        for (const char16_t c : line) {
            std::putchar(c & 0xFF);
            std::putchar(c >> 8);
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
