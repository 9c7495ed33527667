"""What only the Qt program can be asked, on either plugin and as built for
arm64: the roles its accessible objects give a screen reader through
AT-SPI; and on X11 what it makes of a state the window manager gives it."""

import pytest
from Xlib import X, Xatom, display
from Xlib.protocol import event


pytestmark = pytest.mark.programs("qt", "qt-wayland", "qt-arm64")


def test_accessible_roles_are_text_and_link(window):
    assert window.accessible_roles() == {
        "Edit1": "text", "Memo1": "text", "RzURLLabel1": "link"}


def test_a_screen_reader_follows_the_link(window):
    window.do_accessible_action("RzURLLabel1")
    window.eventually(window.opened_address, window.layout["website"],
                      "the address the desktop's browser was given")


@pytest.mark.programs("qt", "qt-arm64")
def test_full_screen_from_the_window_manager_is_left_on_x11(window):
    """openbox makes even a window of fixed size full screen when asked
    (_NET_WM_STATE, as a desktop's menu, key or pager asks), keeping its
    size; the program leaves the state for the normal one."""
    x = window.x
    state, fullscreen = x.atom("_NET_WM_STATE"), x.atom("_NET_WM_STATE_FULLSCREEN")

    def in_full_screen():
        prop = x.d.create_resource_object("window", window.window).get_full_property(
            state, Xatom.ATOM)
        return fullscreen in (prop.value if prop else [])

    # The window manager's answer, seen on a connection of the test's own.
    watcher = display.Display(window.session.env["DISPLAY"])
    try:
        watcher.create_resource_object("window", window.window).change_attributes(
            event_mask=X.PropertyChangeMask)
        watcher.sync()
        message = event.ClientMessage(window=x.d.create_resource_object("window", window.window),
                                      client_type=state, data=(32, [1, fullscreen, 0, 1, 0]))
        x.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                          X.SubstructureNotifyMask)
        x.d.sync()

        def state_written():
            while watcher.pending_events():
                e = watcher.next_event()
                if e.type == X.PropertyNotify and e.atom == state:
                    return True
            return False
        window.wait(state_written, 10, "openbox to write the window's state")
    finally:
        watcher.close()
    window.eventually(in_full_screen, False, "the window out of full screen")
    g = window.geometry()
    assert (g["width"], g["height"]) == (window.layout["window"]["width"],
                                         window.layout["window"]["height"])
