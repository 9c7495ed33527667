/*
 * Scales each described control on its own, then moves the bottom-docked ones, so their final
 * places depend on each other and on the scaled client height. Lookups afterwards go by the
 * control's address.
 */
#include "form_layout.h"

#include <algorithm>
#include <stdexcept>

namespace tracklore::form {

const PlacedControl &Layout::Of(const Control &control) const
{
    // Compares pointers, so a copy of a Control with equal fields is not found.
    const auto found = std::ranges::find(controls, &control, &PlacedControl::control);
    if (found == controls.end())
        throw std::out_of_range("the control is not part of this layout");
    return *found;
}

Layout LayOut(const Window &window, std::span<const Control *const> controls, int dpi)
{
    const auto scale = [dpi](int pixels) { return ScaleToDpi(pixels, dpi); };
    Layout layout{
        scale(window.clientWidth), scale(window.clientHeight), scale(window.font.pixelHeight), {}};
    layout.controls.reserve(controls.size());
    for (const Control *control : controls) {
        const Rect &place = control->place;
        layout.controls.push_back(
            {control,
             {scale(place.left), scale(place.top), scale(place.width), scale(place.height)},
             scale(control->font.pixelHeight)});
    }

    // Stacked up from the bottom edge, lowest first as the description has
    // them.
    std::vector<PlacedControl *> docked;
    // These pointers stay valid only while layout.controls does not grow.
    for (PlacedControl &placed : layout.controls)
        if (placed.control->dock == Dock::Bottom)
            docked.push_back(&placed);
    // Orders by unscaled bottom edges, which rounding cannot make equal.
    std::ranges::sort(docked, std::ranges::greater{}, [](const PlacedControl *placed) {
        const Rect &place = placed->control->place;
        return place.top + place.height;
    });
    int bottom = layout.clientHeight;
    // At 144 dpi the client height is 663: RzStatusBar1, 29 high, gets top 634, not its scaled
    // 635, and Memo1, 467 high, gets 167.
    for (PlacedControl *placed : docked) {
        placed->place.left = 0;
        placed->place.width = layout.clientWidth;
        placed->place.top = bottom - placed->place.height;
        bottom = placed->place.top;
    }
    return layout;
}

} // namespace tracklore::form
