#include "window_state_policy.h"

#include "x11_window_state.h"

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

bool StateLeavingRule::Seen(unsigned states)
{
    if (states == 0U) {
        held_ = 0;
        leaving_ = 0;
        return true;
    }
    if (leaving_ != 0U) {
        // Its answer. Put back into what it was asked to leave (weston's
        // kiosk shell holds every window full screen), the window stays
        // there until the window system lets it go, rather than asking for
        // as long as it runs. A state it was not asked to leave came since
        // (fluxbox maximises while the request to leave full screen is on
        // its way): the user's, left as any other. Taking it for a hold kept
        // the window maximised until it closed.
        held_ = (states & ~leaving_) != 0U ? 0U : states;
        leaving_ = 0;
        return true;
    }
    if (states != held_) // held, and now in another state: a new request
        held_ = 0;
    return false;
}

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
    x11_ = X11WindowState::Watch(window_, [this](unsigned states) { X11StatesChanged(states); });
    window_.installEventFilter(this);
}

WindowStatePolicy::~WindowStatePolicy() = default;

bool WindowStatePolicy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window_) {
        if (event->type() == QEvent::WindowStateChange && x11_ == nullptr) {
            const unsigned toLeave = rule_.ToLeave((window_.windowState() & kLeft).toInt());
            if (toLeave != 0U) {
                // At once, ahead of the expose that the window system's
                // configure queued behind the state: no frame is drawn in it.
                if (window_.windowHandle() != nullptr)
                    window_.windowHandle()->installEventFilter(this); // once, however often
                StopDrawingWhileLeaving(toLeave);
                window_.setWindowState(window_.windowState() & ~kLeft);
            }
        } else if (event->type() == QEvent::Resize) {
            // Once the resize has been handled: a resize from within it
            // would be undone by the rest of it.
            QMetaObject::invokeMethod(this, &WindowStatePolicy::Restore, Qt::QueuedConnection);
        }
    } else if (watched == window_.windowHandle() && event->type() == QEvent::WindowStateChange &&
               event->spontaneous()) {
        // The window system's state, seen before the window's own event
        // (above), which asks to leave what is not held.
        if (rule_.Seen((window_.windowHandle()->windowStates() & kLeft).toInt()))
            ResumeDrawing();
    }
    return QObject::eventFilter(watched, event);
}

void WindowStatePolicy::X11StatesChanged(unsigned states)
{
    // Before Qt handles the property, and with it the configure behind it.
    if (rule_.Seen(states))
        ResumeDrawing();
    if (const unsigned toLeave = rule_.ToLeave(states); toLeave != 0U) {
        StopDrawingWhileLeaving(toLeave);
        x11_->AskToLeave(toLeave);
    }
}

void WindowStatePolicy::StopDrawingWhileLeaving(unsigned states)
{
    rule_.Asked(states);
    window_.setUpdatesEnabled(false);
    QTimer::singleShot(kStateAnswerMs, this, &WindowStatePolicy::ResumeDrawing);
}

void WindowStatePolicy::ResumeDrawing()
{
    if (window_.updatesEnabled())
        return;
    window_.setUpdatesEnabled(true);
    // The expose that came while updates were off was dropped, and update()
    // asks for nothing while the window is still marked dirty from before
    // that expose. Where it was the window's first and no other follows
    // (cage 0.2 configures the window once and never answers the request
    // to leave), the window would never draw: ask for a frame.
    if (window_.windowHandle() != nullptr)
        window_.windowHandle()->requestUpdate();
}

void WindowStatePolicy::Restore()
{
    const QSize fixed = window_.minimumSize();
    if (fixed == window_.maximumSize() && window_.size() != fixed)
        window_.resize(fixed);
}

} // namespace tracklore
