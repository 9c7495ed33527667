// libFuzzer target: arbitrary bytes, read as UTF-16 code units, through the
// whole decode run. Checks what must hold for every text.

#include "decode.h"
#include "text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace tracklore;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::u16string model(size / 2, u'\0');
    std::memcpy(model.data(), data, model.size() * sizeof(char16_t));

    LineList first;
    DecodeRun(model, first); // noexcept: anything escaping ends the process

    // The count of lines follows from the prefix alone.
    const std::u16string prefix = AsciiLower(SliceText(model, 1, 2));
    const std::size_t count = first.lines.size();
    if (prefix == u"st")
        Check(count == 3 || count == 7);
    else if (prefix == u"wd")
        Check(count == 4);
    else
        Check(count == 0);

    // No state survives a run: the same text gives the same lines, even into
    // a list that still holds the previous run's lines.
    LineList second = first;
    DecodeRun(model, second);
    Check(second.lines == first.lines);

    // Characters are copied as typed, so a line can only break where the
    // model itself holds a line break.
    if (model.find_first_of(u"\r\n") == std::u16string::npos) {
        for (const auto &line : first.lines)
            Check(line.find_first_of(u"\r\n") == std::u16string::npos);
    }
    return 0;
}
