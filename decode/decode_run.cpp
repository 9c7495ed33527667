#include "decode.h"

namespace tracklore {

void DecodeRun(std::u16string_view model, ResultLines &lines) noexcept
{
    // A failed decode (in practice only the Seagate cache digit) just stops
    // the run: what was appended stays, and the user is not bothered.
    try {
        lines.Clear();
        DecodeSeagateModel(model, lines);
        DecodeWDModel(model, lines);
    } catch (...) {
    }
}

} // namespace tracklore
