// Asks a window to close the way a window manager's close box does: a
// WM_DELETE_WINDOW message under WM_PROTOCOLS. The tests' X server runs no
// window manager, and killing the client would skip the program's normal
// end, which memcheck's leak report and the exit code are about.
//   close_window <window id>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t *conn, const char *name)
{
    auto *reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: close_window <window id>\n", stderr);
        return 2;
    }
    auto *conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fputs("close_window: cannot open the display\n", stderr);
        return 1;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(conn, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(conn, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    auto *error =
        xcb_request_check(conn, xcb_send_event_checked(conn, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                       reinterpret_cast<const char *>(&message)));
    const bool ok = error == nullptr;
    std::free(error);
    xcb_disconnect(conn);
    return ok ? 0 : 1;
}
