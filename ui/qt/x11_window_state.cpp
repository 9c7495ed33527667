/*
 * Follows one property of one X window through Qt's native event filter and asks the window
 * manager to change it. Watch looks up the atoms once and installs the filter; a matching property
 * event then makes nativeEventFilter fetch the whole property, reduce it to bits and call back if
 * they differ from states_. AskToLeave only sends: states_ moves when the property is rewritten
 * and its event comes round. Reads block until the server replies, on Qt's own connection.
 */
#include "x11_window_state.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tracklore {

namespace {

struct StateAtom {
    X11State state;
    std::string_view name;
};

// In the order the removals pair them: an EWMH request carries two states.
constexpr std::array kStateAtoms{
    StateAtom{kX11MaximisedVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
    StateAtom{kX11MaximisedHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
    StateAtom{kX11FullScreen, "_NET_WM_STATE_FULLSCREEN"},
};

constexpr std::uint32_t kRemove = 0;
constexpr std::uint32_t kFromAnApplication = 1;

// xcb's replies are malloc'd.
template <typename Reply> struct FreeReply {
    void operator()(Reply *reply) const { std::free(reply); } // NOLINT(*-no-malloc)
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

xcb_atom_t Intern(xcb_connection_t *connection, std::string_view name)
{
    // The 0 is only_if_exists: the server creates a name it does not know yet, so NONE here means
    // that the request failed.
    const ReplyPtr<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr)};
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

// The connection is borrowed from Qt and not closed here. stateAtoms runs parallel to kStateAtoms,
// so one index gives both an atom and its bit.
struct X11WindowState::Connection {
    xcb_connection_t *connection = nullptr;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    std::array<xcb_atom_t, kStateAtoms.size()> stateAtoms{};
};

std::unique_ptr<X11WindowState> X11WindowState::Watch(QWidget &window, StatesChanged changed)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    auto x = std::make_unique<Connection>();
    x->connection = x11->connection();
    x->netWmState = Intern(x->connection, "_NET_WM_STATE");
    for (std::size_t i = 0; i < kStateAtoms.size(); ++i)
        x->stateAtoms.at(i) = Intern(x->connection, kStateAtoms.at(i).name);
    std::unique_ptr<X11WindowState> watcher{
        new X11WindowState(window, std::move(x), std::move(changed))};
    // The application keeps a plain pointer, so the watcher has to stay at this address until its
    // destructor takes it off the list; moving the unique_ptr does not move the object.
    QCoreApplication::instance()->installNativeEventFilter(watcher.get());
    return watcher;
}

X11WindowState::X11WindowState(QWidget &window, std::unique_ptr<Connection> connection,
                               StatesChanged changed)
    : window_(window), x_(std::move(connection)), changed_(std::move(changed))
{
}

X11WindowState::~X11WindowState()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11WindowState::nativeEventFilter(const QByteArray &eventType, void *message,
                                       qintptr * /*result*/)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event that came through SendEvent; with it masked off, such a notify
    // counts as well.
    if ((event->response_type & ~0x80U) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    // Before the window is created it has no X window, and nothing of its
    // can arrive: the handle is not made here for another window's event.
    const QWindow *handle = window_.windowHandle();
    if (notify->atom != x_->netWmState || handle == nullptr || handle->handle() == nullptr ||
        notify->window != handle->winId())
        return false;
    // This is the property as it stands now, not as it was at the event: after two quick changes
    // the first event may already read the final states, and the second then finds nothing new.
    const unsigned states = ReadStates();
    if (states != states_) {
        // Stored before the callback, which may call AskToLeave straight away.
        states_ = states;
        changed_(states);
    }
    // Qt's own handling of the property still follows.
    return false;
}

unsigned X11WindowState::ReadStates() const
{
    const auto window = static_cast<xcb_window_t>(window_.windowHandle()->winId());
    const ReplyPtr<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        x_->connection,
        xcb_get_property(x_->connection, 0, window, x_->netWmState, XCB_ATOM_ATOM, 0, 1024),
        nullptr)};
    // Deleted, or never set: no state.
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return 0;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four, so 12 bytes are three atoms. Those outside
    // the table add no bit.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    unsigned states = 0;
    for (int i = 0; i < count; ++i) {
        for (std::size_t s = 0; s < kStateAtoms.size(); ++s) {
            if (atoms[i] == x_->stateAtoms.at(s)) // NOLINT(*-pointer-arithmetic)
                states |= kStateAtoms.at(s).state;
        }
    }
    return states;
}

void X11WindowState::AskToLeave(unsigned states)
{
    const QWindow *handle = window_.windowHandle();
    if (handle == nullptr || handle->handle() == nullptr)
        return;
    const auto window = static_cast<xcb_window_t>(handle->winId());
    // Asked for its root alone: the request goes to the root window of the screen that the window
    // is on.
    const ReplyPtr<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(x_->connection, xcb_get_geometry(x_->connection, window), nullptr)};
    if (!geometry)
        return;
    std::array<xcb_atom_t, kStateAtoms.size()> leaving{};
    std::size_t count = 0;
    for (std::size_t s = 0; s < kStateAtoms.size(); ++s) {
        if ((states & kStateAtoms.at(s).state) != 0U)
            leaving.at(count++) = x_->stateAtoms.at(s);
    }
    // With all three bits set, the first message carries both maximised directions and the second
    // full screen with NONE beside it. With vertical and full screen alone, leaving is packed to
    // two entries and one message carries both.
    for (std::size_t i = 0; i < count; i += 2) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = x_->netWmState;
        request.data.data32[0] = kRemove;
        request.data.data32[1] = leaving.at(i);
        request.data.data32[2] = i + 1 < count ? leaving.at(i + 1) : xcb_atom_t{XCB_ATOM_NONE};
        request.data.data32[3] = kFromAnApplication;
        static_assert(sizeof request == 32, "an X event is 32 bytes");
        std::array<char, 32> bytes{};
        std::memcpy(bytes.data(), &request, sizeof request);
        xcb_send_event(x_->connection, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       bytes.data());
    }
    // xcb only queues the messages; unflushed, they could sit in its buffer while the caller waits
    // for the answer.
    xcb_flush(x_->connection);
}

} // namespace tracklore
