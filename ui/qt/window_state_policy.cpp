#include "window_state_policy.h"

#include <QEvent>
#include <QMetaObject>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tracklore {

namespace {

constexpr Qt::WindowStates kLeft = Qt::WindowMaximized | Qt::WindowFullScreen;

// How long the window waits, undrawn, for the window system to answer its
// request to leave a state. One that never answers still gets the window
// drawn, at its size inside that state, rather than a window that never
// draws again.
constexpr int kStateAnswerMs = 1000;

} // namespace

void WindowStatePolicy::Apply(QWidget &window)
{
    new WindowStatePolicy(window);
}

WindowStatePolicy::WindowStatePolicy(QWidget &window) : QObject(&window), window_(window)
{
    // Said beforehand: equal bounds and no maximise button.
    window_.setFixedSize(window_.size());
    if (window_.windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
        window_.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    window_.installEventFilter(this);
}

bool WindowStatePolicy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window_) {
        if (event->type() == QEvent::WindowStateChange && (window_.windowState() & kLeft) &&
            !held_) {
            // At once, ahead of the expose that the window system's
            // configure queued behind the state: no frame is drawn in it.
            asked_ = true;
            if (window_.windowHandle() != nullptr)
                window_.windowHandle()->installEventFilter(this); // once, however often
            window_.setUpdatesEnabled(false);
            window_.setWindowState(window_.windowState() & ~kLeft);
            QTimer::singleShot(kStateAnswerMs, this, [this] { window_.setUpdatesEnabled(true); });
        } else if (event->type() == QEvent::Resize) {
            // Once the resize has been handled: a resize from within it
            // would be undone by the rest of it.
            QMetaObject::invokeMethod(this, &WindowStatePolicy::Restore, Qt::QueuedConnection);
        }
    } else if (watched == window_.windowHandle() && event->type() == QEvent::WindowStateChange &&
               event->spontaneous()) {
        // The window system's answer. Where it puts the window back into
        // the state (weston's kiosk shell holds every window full screen),
        // the window stays in it until the window system lets it go, rather
        // than asking again for as long as it runs.
        const bool inState = window_.windowHandle()->windowStates() & kLeft;
        if (!inState || asked_) {
            held_ = inState;
            asked_ = false;
            window_.setUpdatesEnabled(true);
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowStatePolicy::Restore()
{
    const QSize fixed = window_.minimumSize();
    if (fixed == window_.maximumSize() && window_.size() != fixed)
        window_.resize(fixed);
}

} // namespace tracklore
