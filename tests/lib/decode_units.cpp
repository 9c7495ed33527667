// The decoding core's lines for many model texts, in UTF-16 code units, so
// that texts with lone surrogates can be compared unit for unit with another
// build of the core. Reads one model a line from standard input, its code
// units in hexadecimal separated by blanks (an empty line is the empty
// model), and prints for each the number of lines, then each line's code
// units the same way.

#include "decode.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
    std::string input;
    while (std::getline(std::cin, input)) {
        std::u16string model;
        std::istringstream units(input);
        unsigned unit = 0;
        while (units >> std::hex >> unit)
            model += static_cast<char16_t>(unit);
        tracklore::LineList lines;
        tracklore::DecodeRun(model, lines);
        std::printf("%zu\n", lines.lines.size());
        for (const auto &line : lines.lines) {
            const char *separator = "";
            for (const char16_t c : line) {
                std::printf("%s%x", separator, static_cast<unsigned>(c));
                separator = " ";
            }
            std::printf("\n");
        }
    }
    return 0;
}
