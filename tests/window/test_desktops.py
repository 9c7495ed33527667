"""The desktop matrix: each X window manager of desktops.py, each program
that runs there (a target class's `matrix_desktops`), each route a user has
there to another state or size. Every route must end with the window
normal, at the layout's size, in no maximised or full-screen state, still
decoding as it types, and closing with status 0.

A route is a list of steps:
    ("ewmh", STATE...)   _NET_WM_STATE add, as wmctrl or a pager sends it
    ("maximise_before_the_answer",)
                         EWMH full screen, then maximise reaching the window
                         manager after it applied the full screen but before
                         the program's request to leave it: the window
                         manager and the program stopped in turn to order it
    ("configure", W, H)  a resize from another client (XMoveResizeWindow,
                         as xdotool windowsize does)
    ("moveresize", W, H) _NET_MOVERESIZE_WINDOW, as a pager sends it
    ("keys", KEY...)     the window manager's keys, the window active
    ("menu_keys", KEY...) keys into the window manager's open menu
    ("title", BUTTON)    a click on the title bar
    ("title_double",)    a double click on the title bar
    ("not_allowed", ACTION...)  the window manager's _NET_WM_ALLOWED_ACTIONS
                         lacks each (its menu greys the item)
    ("normal",)          the check every route ends with, also between rounds
The routes every X desktop offers are ROUTES; each desktop's own (its keys,
its window menu) are in its record, as is whether its title bar's double
click asks for a state.

Each desktop's session starts once a run, beside openbox's; each case
starts its program afresh there. Case ids: DESKTOP-PROGRAM-ROUTE, so
`-k desktop-fluxbox-qt` picks one row of the matrix (ctest runs each row,
targets.py).
"""

import json
import os
import signal
import subprocess

import pytest
from Xlib import X, Xatom, display
from Xlib.protocol import event

from desktops import DESKTOPS, Route
from targets import TARGETS, matrix_id
from test_window import MODEL, run

RESIZE = (800, 600)

ROUTES = (
    Route("ewmh_maximise", (("ewmh", "MAXIMIZED_VERT", "MAXIMIZED_HORZ"),)),
    # One direction alone, which Qt's xcb plugin does not count as maximised.
    Route("ewmh_maximise_vertically", (("ewmh", "MAXIMIZED_VERT"),)),
    Route("ewmh_maximise_horizontally", (("ewmh", "MAXIMIZED_HORZ"),)),
    Route("ewmh_full_screen", (("ewmh", "FULLSCREEN"),)),
    Route("ewmh_full_screen_then_maximise", (("ewmh", "FULLSCREEN"),
                                             ("ewmh", "MAXIMIZED_VERT", "MAXIMIZED_HORZ"))),
    Route("ewmh_maximise_before_the_full_screen_is_left", (("maximise_before_the_answer",),)),
    Route("resize_800x600", (("configure", *RESIZE),)),
    Route("ewmh_moveresize_800x600", (("moveresize", *RESIZE),)),
)

TITLE_DOUBLE_CLICK = Route("title_double_click", (("title_double",),))

# What the window must still do afterwards: the main case table's
# decoding, entered by keyboard (a click could race the window manager's
# own handling of the pointer).
STILL_TYPING = (("press", "Tab"), ("focus", "Edit1"), ("type", MODEL), ("area", MODEL[:-1]),
                ("field", MODEL))


def routes_of(desktop):
    return ROUTES + ((TITLE_DOUBLE_CLICK,) if desktop.title_double_click else ()) + \
        desktop.routes


def _rows():
    for cls in TARGETS:
        for name in cls.matrix_desktops:
            for route in routes_of(DESKTOPS[name]):
                if route.programs and cls.name not in route.programs:
                    continue
                yield pytest.param(name, cls, route, id=f"{matrix_id(name, cls)}-{route.name}")


@pytest.fixture
def program(request, desktop_name, cls, tools, desktops, _prepared):
    """The program of this row, started afresh on the row's desktop at its
    first dpi."""
    why = cls.missing(request.config)
    if why:
        pytest.skip(why)
    session = desktops.get(desktop_name)
    dpi = cls.dpis[0]
    if (cls, dpi, desktop_name) not in _prepared:
        _prepared[(cls, dpi, desktop_name)] = cls.prepare(session, request.config, dpi)
    t = cls(session, tools, dpi, request.config.getoption("--artifacts"))
    try:
        yield t.start()
    finally:
        if t.alive():
            print(f"--- what the program printed:\n{t.log()}")
        t.kill()


class WindowState:
    """The window as the window manager has it: its _NET_WM_STATE and size."""

    STATES = ("MAXIMIZED_VERT", "MAXIMIZED_HORZ", "FULLSCREEN")

    def __init__(self, t):
        self.t, self.x = t, t.x
        self.w = self.x.d.create_resource_object("window", t.window)

    def states(self):
        prop = self.w.get_full_property(self.x.atom("_NET_WM_STATE"), Xatom.ATOM)
        names = {self.x.d.get_atom_name(a) for a in (prop.value if prop else [])}
        return sorted(s for s in self.STATES if "_NET_WM_STATE_" + s in names)

    def allowed_actions(self):
        prop = self.w.get_full_property(self.x.atom("_NET_WM_ALLOWED_ACTIONS"), Xatom.ATOM)
        names = (self.x.d.get_atom_name(a) for a in (prop.value if prop else []))
        return sorted(n.removeprefix("_NET_WM_ACTION_") for n in names)

    def read(self):
        g = self.w.get_geometry()
        return {"size": (g.width, g.height), "states": self.states()}

    def send_state(self, *states):
        atoms = [self.x.atom("_NET_WM_STATE_" + s) for s in states] + [0]
        message = event.ClientMessage(window=self.w, client_type=self.x.atom("_NET_WM_STATE"),
                                      data=(32, [1, atoms[0], atoms[1], 1, 0]))
        self._to_window_manager(message)

    def move_resize(self, width, height):
        # Gravity from the hints, width and height given, from a pager.
        flags = (1 << 10) | (1 << 11) | (2 << 12)
        message = event.ClientMessage(window=self.w,
                                      client_type=self.x.atom("_NET_MOVERESIZE_WINDOW"),
                                      data=(32, [flags, 0, 0, width, height]))
        self._to_window_manager(message)

    def _to_window_manager(self, message):
        self.x.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                               X.SubstructureNotifyMask)
        self.x.d.sync()

    def title_bar(self):
        where = self.x.title_bar(self.t.window)
        if where is None:
            prop = self.w.get_full_property(self.x.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
            pytest.fail(f"the window manager gives the window no title bar (frame {prop})")
        return where


def _drive(t, state, steps):
    for verb, *args in steps:
        if verb == "ewmh":
            state.send_state(*args)
        elif verb == "maximise_before_the_answer":
            _maximise_before_the_answer(t, state)
        elif verb == "configure":
            state.w.configure(width=args[0], height=args[1])
            t.x.d.sync()
        elif verb == "moveresize":
            state.move_resize(*args)
        elif verb == "keys":
            t._activate()
            t.press(*args)
        elif verb == "menu_keys":
            t.press(*args)
        elif verb == "title":
            t.x.click_root(*state.title_bar(), button=args[0])
        elif verb == "title_double":
            x, y = state.title_bar()
            for _ in range(2):
                t.x.click_root(x, y)
        elif verb == "normal":
            _normal(t, state)
            continue
        elif verb == "not_allowed":
            allowed = state.allowed_actions()
            assert allowed, "the window manager lists no _NET_WM_ALLOWED_ACTIONS to read"
            offered = [a for a in args if a in allowed]
            assert not offered, f"the window manager offers {offered} (allowed: {allowed})"
            continue
        else:
            raise ValueError(f"unknown step {verb!r}")
        # The window manager has done what it does with it: the program's
        # answer is what the next step or the check then waits for.
        t.x.wm_sync()
        assert t.alive(), f"the program ended at step {(verb, *args)!r}:\n{t.log()}"


def _window_manager_pid(session):
    name = os.path.basename(session.window_manager[0])
    return next(proc.pid for n, proc in session._procs if n == name)


def _maximise_before_the_answer(t, state):
    """The order a user can give by chance (fluxbox's Alt+F11, then its
    menu's Maximize): the window manager applies full screen, the maximise
    reaches it, then the program's request to leave full screen."""
    manager = _window_manager_pid(t.session)
    watcher = display.Display(t.session.env["DISPLAY"])
    try:
        watcher.screen().root.change_attributes(
            event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        watcher.sync()
        os.kill(t.proc.pid, signal.SIGSTOP)
        try:
            state.send_state("FULLSCREEN")
            t.x.wm_sync()
            applied = "FULLSCREEN" in state.states()
            os.kill(manager, signal.SIGSTOP)
            try:
                state.send_state("MAXIMIZED_VERT", "MAXIMIZED_HORZ")
            finally:
                os.kill(t.proc.pid, signal.SIGCONT)
            try:
                if applied:
                    t.wait(lambda: _asked_to_leave(watcher, t.window), 10,
                           "the program's request to leave full screen")
            finally:
                os.kill(manager, signal.SIGCONT)
        finally:
            os.kill(t.proc.pid, signal.SIGCONT)
    finally:
        watcher.close()


def _asked_to_leave(watcher, window):
    """Whether the window has sent a _NET_WM_STATE removal (seen on the root
    window, where it goes to the window manager)."""
    state = watcher.intern_atom("_NET_WM_STATE")
    while watcher.pending_events():
        e = watcher.next_event()
        if e.type == X.ClientMessage and e.window.id == window and e.client_type == state \
                and e.data[1][0] == 0:
            return True
    return False


def _normal(t, state):
    """Normal and at the layout's size, once the program and the window
    manager have both handled all before; then again, so that neither puts
    it back after the other."""
    layout = t.layout["window"]
    expected = {"size": (layout["width"], layout["height"]), "states": []}
    for _ in range(2):
        t.eventually(state.read, expected, "the window's size and _NET_WM_STATE")
        t.x.wm_sync()


def _floating(t, command):
    """Whether the window manager's tree (i3's get_tree) has the window in
    a floating container."""
    tree = json.loads(subprocess.run(command, env=t.session.env, capture_output=True, text=True,
                                     check=True, timeout=30).stdout)

    def find(node, floating):
        floating = floating or node.get("type") == "floating_con"
        if node.get("window") == t.window:
            return floating
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = find(child, floating)
            if found is not None:
                return found
        return None
    return find(tree, False)


@pytest.mark.parametrize("desktop_name, cls, route", list(_rows()))
def test_every_route_ends_normal_typing_and_closing(request, program, desktop_name, cls, route):
    fault = cls.known_fault(request.config, desktop_name, route.name)
    if fault:
        request.applymarker(pytest.mark.xfail(reason=fault, strict=True))
    state = WindowState(program)
    _drive(program, state, route.steps + (("normal",),))
    command = DESKTOPS[desktop_name].floating_tree
    if command:
        assert _floating(program, command), "the window is tiled, not floating at its size"
    # Active again, as a click on its title would make it, should the route
    # have left another window (a menu) active.
    program._activate()
    run(program, STILL_TYPING)
    assert program.close() == 0, "the exit status after the desktop's close keys"
