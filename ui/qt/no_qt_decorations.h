#pragma once

namespace tracklore {

// While it lives, the windows shown tell Qt's wayland plugin that Qt draws no
// title bar for them, unless the user has said otherwise
// (QT_WAYLAND_DISABLE_WINDOWDECORATION).
//
// Qt 6.4's plugin, on showing a window, asks its client buffer integration
// whether it could draw Qt's own title bar, and for that loads Mesa's EGL
// with its drivers: with Mesa's software driver libLLVM too, about 55 MB
// resident of the 93 MB the window then takes, though the widgets paint into
// shared memory. The program never has Qt draw a title bar (the compositor
// draws it, or TitledWindow does), so nothing is lost; EGL still loads if
// something asks for OpenGL. The plugin reads the setting once, at the
// first window; it is taken back afterwards, so that the programs this one
// starts (the browser) do not inherit it.
class NoQtDecorations final {
  public:
    NoQtDecorations();
    ~NoQtDecorations();
    NoQtDecorations(const NoQtDecorations &) = delete;
    NoQtDecorations &operator=(const NoQtDecorations &) = delete;

  private:
    bool set_ = false;
};

} // namespace tracklore
