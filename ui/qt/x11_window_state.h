#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <functional>
#include <memory>

class QWidget;

namespace tracklore {

// The window's states as its own _NET_WM_STATE holds them, one bit each:
// one direction maximised is a state to leave as much as both.
enum X11State : unsigned {
    kX11MaximisedVert = 1U << 0U,
    kX11MaximisedHorz = 1U << 1U,
    kX11FullScreen = 1U << 2U,
};

// Reads a window's _NET_WM_STATE on X11 as the window manager writes it,
// and asks the window manager (EWMH) to take states off.
//
// Qt's xcb plugin misses two of them: a property deleted (fluxbox's way of
// leaving full screen), after which it reports the window full screen for
// good, so that the next full screen is no change to it; and one direction
// maximised alone, which it does not report at all.
class X11WindowState final : public QAbstractNativeEventFilter {
  public:
    // Called with the window's states each time they change.
    using StatesChanged = std::function<void(unsigned states)>;

    // Watches the window's X window once it has one; none where the
    // application does not run on xcb.
    static std::unique_ptr<X11WindowState> Watch(QWidget &window, StatesChanged changed);

    ~X11WindowState() override;
    X11WindowState(const X11WindowState &) = delete;
    X11WindowState &operator=(const X11WindowState &) = delete;

    // Asks the window manager to take these states (X11State bits) off.
    void AskToLeave(unsigned states);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

  private:
    struct Connection;
    X11WindowState(QWidget &window, std::unique_ptr<Connection> connection, StatesChanged changed);
    unsigned ReadStates() const;

    QWidget &window_;
    std::unique_ptr<Connection> x_;
    StatesChanged changed_;
    // The states last passed on: a change of another of the property's
    // states (focus, stacking) is not one of these.
    unsigned states_ = 0;
};

} // namespace tracklore
