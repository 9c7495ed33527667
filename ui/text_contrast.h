#pragma once

// Contrast between a text colour and the colour behind it, as WCAG 2 measures
// it, and a text colour that reads. Plain C++ on 8-bit sRGB, so that the Qt
// window and the Windows program pick the same colour from the same scheme.

#include <cstdint>

namespace tracklore::contrast {

struct Rgb {
    std::uint8_t red, green, blue;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// WCAG 2's least contrast for text of the status bar's size (AA).
inline constexpr double kReadable = 4.5;

// 0 for black to 1 for white.
double RelativeLuminance(Rgb colour);

// From 1 (none) to 21 (black on white), whichever of the two is lighter.
double ContrastRatio(Rgb a, Rgb b);

// `wanted` where it reads at kReadable on `background`. Otherwise the first
// colour that does on the straight way from `wanted` to `text`, in steps of
// 1/255: the scheme's own hue, only as much nearer its text colour as it
// takes. A `text` that does not read itself is replaced by black or white,
// whichever reads better, so the answer always reads.
Rgb ReadableOn(Rgb wanted, Rgb background, Rgb text);

} // namespace tracklore::contrast
