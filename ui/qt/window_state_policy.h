#pragma once

#include <QObject>

#include <memory>

class QEvent;
class QWidget;

namespace tracklore {

// Keeps a fixed-size window normal and at its size, whoever asks otherwise:
// the window system's menu, a key, a double click, a tiling layout.
//
// - It tells the window system beforehand what it can: equal minimum and
//   maximum sizes (X11's size hints; xdg-shell's min and max size) and no
//   maximise button (Motif hints; Qt's own title bar ignores it, hence
//   TitledWindow).
// - A maximised or full-screen state is left for the normal one at once,
//   which Qt's wayland plugin sends as unset_maximized or unset_fullscreen.
//   Answering a maximised configure with a smaller surface is the one answer
//   xdg-shell forbids (invalid_surface_state), so the window does not draw
//   until the window system has answered. One that puts the window back
//   into the state it was asked to leave (weston's kiosk shell) is not asked
//   to leave that state again until it lets the window go; a state it was
//   not asked to leave is a new request, from the user, and is left too.
// - On X11 the window's own _NET_WM_STATE tells the states and the request
//   goes as EWMH (X11WindowState), not through Qt: Qt's xcb plugin misses
//   a deleted property (fluxbox leaving full screen) and one direction
//   maximised alone.
// - A resize anyway (from Qt 6.7 on, the wayland plugin takes whatever size
//   the compositor configures: a tiling layout, the compositor's own resize)
//   is answered with the fixed size once handled, as xdg-shell lets a client
//   do; the compositor centres or pads it.
//
// The window owns it.
// Which of the states a window system reports to ask it to leave, whatever
// the states are (bits): all of them, unless it holds the window there.
class StateLeavingRule {
  public:
    // The window system's states now. True where they answer a request to
    // leave, or no state is left: drawing may resume.
    bool Seen(unsigned states);
    // What to ask it to leave now: nothing where it holds the window there.
    [[nodiscard]] unsigned ToLeave(unsigned states) const
    {
        return (states & ~held_) != 0U ? states : 0U;
    }
    void Asked(unsigned states) { leaving_ = states; }

  private:
    // The states the window system was asked to leave, not yet answered.
    unsigned leaving_ = 0;
    // The states it put the window back into, which it keeps it in.
    unsigned held_ = 0;
};

class X11WindowState;

class WindowStatePolicy final : public QObject {
  public:
    // Sets the policy up on a top-level window at its final size.
    static void Apply(QWidget &window);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit WindowStatePolicy(QWidget &window);
    ~WindowStatePolicy() override;
    WindowStatePolicy(const WindowStatePolicy &) = delete;
    WindowStatePolicy &operator=(const WindowStatePolicy &) = delete;
    // Updates off until the window system answers, or for a while.
    void StopDrawingWhileLeaving(unsigned states);
    void X11StatesChanged(unsigned states);
    // Updates back on, and a frame asked for: what came while they were off
    // was not drawn.
    void ResumeDrawing();
    void Restore();

    QWidget &window_;
    StateLeavingRule rule_;
    // On xcb only; then Qt's own window states are not asked about.
    std::unique_ptr<X11WindowState> x11_;
};

} // namespace tracklore
