"""The window as a Wayland compositor sees it, on Qt's wayland plugin under
sway: what the program tells the compositor (its requests, written down by
Wayland's client library), and what sway makes of it (its tree)."""

import os

import pytest

from harness import run

pytestmark = pytest.mark.programs("qt-wayland")

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                    "data")


@pytest.fixture
def traced(target):
    """The program started with its Wayland messages written down."""
    target.trace_requests = True
    return target.start()


def size(window):
    return window.layout["window"]["width"], window.layout["window"]["height"]


def test_fixed_size_floated_and_no_maximise_under_sway(traced):
    w, h = size(traced)
    requests = traced.requests()
    assert f"xdg_toplevel.set_min_size({w}, {h})" in requests and \
        f"xdg_toplevel.set_max_size({w}, {h})" in requests, \
        "the program tells the compositor its size is fixed"
    assert not [r for r in requests if r.startswith(("xdg_toplevel.set_maximized",
                                                     "xdg_toplevel.set_fullscreen"))], \
        "the program asks to be maximised or full screen"
    view = traced.view()
    assert view["type"] == "floating_con", "sway floats a window of fixed size"
    assert (view["window_rect"]["width"], view["window_rect"]["height"]) == (w, h), \
        "the client area sway gives the window"
    # sway's title bar has no buttons at all. Had Qt drawn its own, with a
    # maximise button, its surface would hold that title bar too.
    assert "zxdg_toplevel_decoration_v1.configure(2)" in traced.events(), \
        "sway draws the title bar (server-side decorations)"
    assert (view["geometry"]["width"], view["geometry"]["height"]) == (w, h), \
        "the program's surface is the client area alone, with no title bar of Qt's"
    assert view["border"] == "normal" and view["deco_rect"]["height"] > 0, \
        "sway draws a title bar above the window"


# What sway itself can do to a window; the program keeps its size, and its
# controls answer where sway shows them.
SWAY_COMMANDS = ["resize set 800 600", "fullscreen enable", "floating disable"]


@pytest.mark.parametrize("command", SWAY_COMMANDS, ids=[c.replace(" ", "_") for c in SWAY_COMMANDS])
def test_the_window_keeps_its_size_whatever_sway_does(traced, command):
    window = traced
    window.session.command(f"[pid={window.proc.pid}] {command}")
    window.laid_out()
    window.eventually(window.surface_size, size(window),
                      f"the program's surface after sway's {command!r}")
    window.laid_out()
    window.click("Edit1")
    window.type_text("ST3")
    window.eventually(window.result_lines, window.expected("ST"), "the window still answers")


def _frames_in_left_state(messages, leave):
    """The frames the program committed in the state it then asked to leave
    (`leave`, such as "xdg_toplevel.unset_fullscreen()"): buffers attached
    between its answer to the configure of that state, the last
    ack_configure before the request, and its answer to the next configure."""
    asked = messages.index(leave)
    acked = max(i for i, m in enumerate(messages[:asked])
                if m.startswith("xdg_surface.ack_configure("))
    frames = 0
    for message in messages[acked + 1:]:
        if message.startswith("xdg_surface.ack_configure("):
            break
        frames += message.startswith("wl_surface.attach(")
    return frames


def test_full_screen_from_sway_is_left_for_the_normal_state(traced):
    """sway's fullscreen, as KWin's menu offers it, is a state the program
    leaves (unset_fullscreen), not only a size it keeps: sway's tree shows
    it floating and not full screen again, at its size, and the program drew
    no frame while sway held it full screen."""
    window = traced
    window.session.command(f"[pid={window.proc.pid}] fullscreen enable")
    window.eventually(lambda: "xdg_toplevel.unset_fullscreen()" in window.requests(), True,
                      "the program's request to leave full screen")
    window.laid_out()
    view = window.view()
    assert view["fullscreen_mode"] == 0, "sway still holds the window full screen"
    assert view["type"] == "floating_con", "sway floats the window again"
    assert window.surface_size() == size(window)
    # Requests and events in order (their names tell them apart).
    messages = window._messages(r"(?:-> )?")
    assert _frames_in_left_state(messages, "xdg_toplevel.unset_fullscreen()") == 0, \
        "the program drew its fixed size inside the full-screen configure"
    window.click("Edit1")
    window.type_text("ST3")
    window.eventually(window.result_lines, window.expected("ST"), "the window still answers")


def test_title_and_app_id_name_the_window_and_its_desktop_file(window):
    view = window.view()
    assert view["name"] == window.layout["window"]["caption"], "the title sway shows"
    assert os.path.isfile(os.path.join(DATA, view["app_id"] + ".desktop")), \
        f"the app id {view['app_id']!r} names the program's desktop file, where the " \
        "compositor finds its icon and name"


def test_other_programs_paste_what_Edit1_last_selected_and_copied(window):
    """Edit1's selections go to the primary selection and Ctrl+C to the
    clipboard; the program frees each one's data once replaced, or once
    another program took the selection over, and still hands out the last."""
    window.click("Edit1")
    for model in ("ST3500418AS", "WD5000AAKS", "ST31000528AS"):
        window.press("ctrl+a")
        window.type_text(model)
        window.press("ctrl+a")
        window.eventually(lambda: window.session.pasted(primary=True), model,
                          f"the primary selection after selecting {model!r}")
    run(["wl-copy", "--primary", "taken over"], 30, env=window.session.env, check=True)
    window.eventually(lambda: window.session.pasted(primary=True), "taken over",
                      "the primary selection another program took")
    window.press("ctrl+a")
    window.type_text("wd10eads")
    window.press("ctrl+a")
    window.eventually(lambda: window.session.pasted(primary=True), "wd10eads",
                      "the primary selection Edit1 took back")
    for text in ("wd10eads", "ST380011A"):
        window.press("ctrl+a")
        window.type_text(text)
        window.press("ctrl+a", "ctrl+c")
        window.eventually(window.session.pasted, text, f"the clipboard after copying {text!r}")
    assert window.proc.poll() is None, "the program is still running"
