#pragma once

// The form description laid out at a display's dots per inch. The
// description is in pixels at 96 dpi; a window that draws at another dpi
// scales every place, size and font height from it, the same way for all.

#include "form1.h"

#include <span>
#include <vector>

namespace tracklore::form {

// A length at 96 dpi, at `dpi`: to the nearest pixel, halves up, as MulDiv
// rounds.
constexpr int ScaleToDpi(int pixels, int dpi)
{
    return (pixels * dpi + 48) / 96;
}

struct PlacedControl {
    const Control *control;
    Rect place; // within the same parent as the description's place
    int fontHeight;
};

struct Layout {
    int clientWidth, clientHeight;
    int fontHeight;                      // the window's own font
    std::vector<PlacedControl> controls; // in the order they were given

    // The place of one of the controls given; a control not given is a
    // programming error.
    const PlacedControl &Of(const Control &control) const;
};

// Controls docked to the bottom keep their docking: the lowest sits on the
// client area's bottom edge, each docked one above on top of the one below
// it, all at the full width, each at its own scaled height. Rounding every
// edge on its own would leave them a pixel off the edge at some scales.
Layout LayOut(const Window &window, std::span<const Control *const> controls, int dpi);

} // namespace tracklore::form
