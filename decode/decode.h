#pragma once

#include "result_lines.h"

#include <stdexcept>
#include <string_view>

namespace tracklore {

// Raised by DecodeSeagateModel when the cache character is not a decimal
// digit; the three lines appended before it stay.
class CacheConversionError : public std::runtime_error {
  public:
    CacheConversionError() : std::runtime_error("Seagate cache character is not a digit") {}
};

// Appends 0 lines (not "st"), 7 lines, or 3 lines and then throws
// CacheConversionError.
void DecodeSeagateModel(std::u16string_view model, ResultLines &lines);

// Appends 0 lines (not "wd") or exactly 4; never throws on its own.
void DecodeWDModel(std::u16string_view model, ResultLines &lines);

// Empties `lines`, then runs both decoders in turn. Any failure ends the run
// quietly and leaves the lines appended so far.
void DecodeRun(std::u16string_view model, ResultLines &lines) noexcept;

} // namespace tracklore
