"""Every route a Wayland desktop offers into full screen, maximised or
another size, and sequences of them (desktops.py, each desktop's `routes`):
each ends with the window normal at its fixed size, still decoding what is
typed, and closing with status 0. One case per desktop and route; its id
names both ("qt-wayland-96dpi-sway-full_screen_then_tiled").

Desktops with no route here: weston and cage, whose kiosk rows are in
test_weston, since neither offers input a client can drive."""

import pytest

from desktops import DESKTOPS
from qt_wayland_target import QtLabwcTarget, QtWaylandTarget
from test_wayland import size

# The Wayland targets, each on its desktop.
ROUTED = (QtWaylandTarget, QtLabwcTarget)

ROWS = [pytest.param((cls, cls.dpis[0]), route,
                     id=f"{cls.id(cls.dpis[0])}-{cls.desktop}-{route.name}")
        for cls in ROUTED for route in DESKTOPS[cls.desktop].routes]


@pytest.fixture
def routed(request, _pass):
    """The program of this row's desktop, started with its Wayland messages
    written down (the target fixture, for this row's class alone)."""
    target = request.getfixturevalue("target")
    target.trace_requests = True
    return target.start()


@pytest.mark.parametrize("_pass, route", ROWS)
def test_route_ends_normal_at_its_size_typing_and_closing(routed, route):
    window = routed
    for verb, argument in route.steps:
        window.take_route_step(verb, argument)
        window.eventually(window.held_states, set(),
                          f"the states the desktop holds after {verb} {argument!r}")
    window.eventually(window.surface_size, size(window), "the program's surface after the route")
    asked = [r[len("xdg_toplevel.unset_"):-2] for r in window.requests()
             if r in ("xdg_toplevel.unset_fullscreen()", "xdg_toplevel.unset_maximized()")]
    assert asked == list(route.left), "the states the program asked to leave, in order"
    window.click("Edit1")
    window.type_text("ST3")
    window.eventually(window.result_lines, window.expected("ST"), "the window still answers")
    assert window.close() == 0, "the program's exit status"
