"""The desktops the targets run on, each one record: its name, which a
target's `desktop` gives, the desktops it runs beside, how its session
starts, and the routes it offers to a window into another state or size
(test_wayland_routes drives them). The suite starts each on first use and
ends it with the run.

- openbox: the X session (session.py), Xvfb with openbox and the buses;
  this process joins its display and session bus, to read the windows
  over AT-SPI.
- sway: a headless sway (wayland_session.py) on the X session's buses.
- labwc (Debian 13 only): a headless labwc, likewise.
"""

import dataclasses

from session import OPENBOX, XSession
from wayland_session import LabwcSession, SwaySession


@dataclasses.dataclass(frozen=True)
class Route:
    """One way a desktop offers into full screen, maximised or another size,
    or a sequence of them: steps (verb, argument), each a thing the user or
    the desktop does, run in order.
        ("command", TEXT)  the desktop's own command for the window (swaymsg's)
        ("keys", KEYS)     keys the desktop binds, as the user presses them
        ("menu", ITEM)     an item of the desktop's window menu, picked with keys
        ("title_double_click", "")  a double click on the desktop's title bar
    """

    name: str  # in the case id: what was asked of the window
    steps: tuple
    # The states the route puts the window in, in order, each of which the
    # program asks to leave ("fullscreen", "maximized": its unset_ request).
    left: tuple = ()


@dataclasses.dataclass(frozen=True)
class Desktop:
    name: str
    # (config, {name: started session} of `beside`) -> a started Session.
    start: object
    beside: tuple = ()
    routes: tuple = ()


# sway has no maximised state: what it offers is full screen (a command,
# or its binding), its own resize, and tiling, which ignores a fixed size.
SWAY_ROUTES = (
    Route("full_screen", (("command", "fullscreen enable"),), left=("fullscreen",)),
    Route("full_screen_by_its_key", (("keys", "super+F11"),), left=("fullscreen",)),
    Route("full_screen_twice", (("command", "fullscreen enable"),
                                ("command", "fullscreen enable")),
          left=("fullscreen", "fullscreen")),
    Route("resize_800x600", (("command", "resize set 800 600"),)),
    Route("tiled", (("command", "floating disable"),)),
    Route("full_screen_then_tiled", (("command", "fullscreen enable"),
                                     ("command", "floating disable")), left=("fullscreen",)),
    Route("tiled_full_screen_then_floating", (("command", "floating disable"),
                                              ("command", "fullscreen enable"),
                                              ("command", "floating enable")),
          left=("fullscreen",)),
    Route("resize_then_full_screen", (("command", "resize set 800 600"),
                                      ("keys", "super+F11")), left=("fullscreen",)),
)

# labwc offers what a stacking desktop does: maximise and full screen by
# its keys and its window menu, maximise by a double click on its title
# bar, and a resize (its ResizeTo, bound to a key: the wlroots seat drives
# no interactive drag here).
LABWC_ROUTES = (
    Route("maximise_by_its_key", (("keys", "super+F10"),), left=("maximized",)),
    Route("full_screen_by_its_key", (("keys", "super+F11"),), left=("fullscreen",)),
    Route("resize_800x600_by_its_key", (("keys", "super+F8"),)),
    Route("maximise_from_its_window_menu", (("menu", "Maximize"),), left=("maximized",)),
    Route("full_screen_from_its_window_menu", (("menu", "Fullscreen"),), left=("fullscreen",)),
    Route("title_bar_double_click", (("title_double_click", ""),), left=("maximized",)),
    Route("maximise_twice", (("keys", "super+F10"), ("keys", "super+F10")),
          left=("maximized", "maximized")),
    Route("full_screen_then_maximise", (("keys", "super+F11"), ("menu", "Maximize")),
          left=("fullscreen", "maximized")),
    Route("resize_then_title_bar_double_click", (("keys", "super+F8"),
                                                 ("title_double_click", "")),
          left=("maximized",)),
)


def _x_session(config, beside):
    session = XSession(window_manager=OPENBOX).start()
    session.join()
    return session


def _sway(config, beside):
    return SwaySession(beside["openbox"], config.getoption("--wayland-input")).start()


def _labwc(config, beside):
    return LabwcSession(beside["openbox"], config.getoption("--wayland-input")).start()


DESKTOPS = {d.name: d for d in [
    Desktop("openbox", _x_session),
    Desktop("sway", _sway, beside=("openbox",), routes=SWAY_ROUTES),
    Desktop("labwc", _labwc, beside=("openbox",), routes=LABWC_ROUTES),
]}


class Started:
    """The desktops a run has started, each once, ended newest first."""

    def __init__(self, config):
        self.config = config
        self._sessions = {}

    def get(self, name):
        if name not in self._sessions:
            desktop = DESKTOPS[name]
            beside = {other: self.get(other) for other in desktop.beside}
            self._sessions[name] = desktop.start(self.config, beside)
        return self._sessions[name]

    def stop(self):
        for session in reversed(list(self._sessions.values())):
            session.stop()
        self._sessions = {}

