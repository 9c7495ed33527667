/*
 * Turns sRGB channels into linear light, weighs them into a luminance and compares two of those as
 * a ratio, which ReadableOn uses to test one candidate colour after another.
 */
#include "text_contrast.h"

#include <algorithm>
#include <cmath>

namespace tracklore::contrast {

namespace {

double Linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t Between(std::uint8_t from, std::uint8_t to, int step)
{
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * (step / 255.0)));
}

} // namespace

double RelativeLuminance(Rgb colour)
{
    return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) +
           0.0722 * Linear(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableOn(Rgb wanted, Rgb background, Rgb text)
{
    if (ContrastRatio(wanted, background) >= kReadable)
        return wanted;
    constexpr Rgb black{0, 0, 0}, white{255, 255, 255};
    // One of the two is bound to pass: their ratios against any background multiply to 21, so the
    // larger is at least about 4.58.
    if (ContrastRatio(text, background) < kReadable)
        text = ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
    // Tried one by one because the ratio can fall first, where the mix crosses the background's
    // luminance. Step 255 would be `text` itself, returned below.
    for (int step = 1; step < 255; ++step) {
        const Rgb mixed{Between(wanted.red, text.red, step),
                        Between(wanted.green, text.green, step),
                        Between(wanted.blue, text.blue, step)};
        if (ContrastRatio(mixed, background) >= kReadable)
            return mixed;
    }
    return text;
}

} // namespace tracklore::contrast
