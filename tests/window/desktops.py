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
- xfwm4, marco, i3, icewm, fluxbox: more X window managers, each on an
  Xvfb of its own beside openbox's, sharing its buses (one process reads
  AT-SPI from one bus). The desktop matrix (test_desktops.py) runs the
  programs there; each record holds what that window manager offers a
  user beyond what every one does (EWMH, a resize): its keys and window
  menu, and what a double click on the title bar does.
"""

import dataclasses

from session import OPENBOX, XSession
from wayland_session import LabwcSession, SwaySession


@dataclasses.dataclass(frozen=True)
class Route:
    """One way a desktop offers into full screen, maximised or another size,
    or a sequence of them: steps, each a thing the user or the desktop
    does, run in order. On Wayland each step is (verb, argument), as
    take_route_step (qt_wayland_target.py) takes them:
        ("command", TEXT)  the desktop's own command for the window (swaymsg's)
        ("keys", KEYS)     keys the desktop binds, as the user presses them
        ("menu", ITEM)     an item of the desktop's window menu, picked with keys
        ("title_double_click", "")  a double click on the desktop's title bar
    On X11 a step is (verb, argument...), as test_desktops.py drives them.
    """

    name: str  # in the case id: what was asked of the window
    steps: tuple
    # The states the route puts the window in, in order, each of which the
    # program asks to leave ("fullscreen", "maximized": its unset_ request).
    left: tuple = ()
    # The programs (a target class's name) the route is for; empty: all.
    programs: tuple = ()


# The X desktops of the desktop matrix (test_desktops.py), each a record below.
X_DESKTOPS = ("openbox", "xfwm4", "marco", "i3", "icewm", "fluxbox")


@dataclasses.dataclass(frozen=True)
class Desktop:
    name: str
    # (config, {name: started session} of `beside`) -> a started Session.
    start: object
    beside: tuple = ()
    # The routes a user has there to another state or size: on Wayland all
    # of them (test_wayland_routes.py); on X11 those beyond what every X
    # desktop offers (test_desktops.py's ROUTES), which its steps are for.
    routes: tuple = ()
    # Whether a double click on the title bar asks for a state (maximise);
    # fluxbox's shades the window instead, which the program may keep.
    title_double_click: bool = True
    # A command that prints the window manager's tree as JSON (i3's
    # get_tree), where a window fixed in size must end floating, not tiled.
    floating_tree: tuple = ()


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


def _beside_openbox(window_manager, **kw):
    """A session of another window manager on the openbox session's buses."""
    def start(config, beside):
        return XSession(window_manager=window_manager, bus=beside["openbox"], **kw).start()
    return start


# i3 with its default keys (Alt as the modifier) and no bar, which would
# need i3status.
I3_CONFIG = """\
set $mod Mod1
font pango:monospace 8
floating_modifier $mod
bindsym $mod+f fullscreen toggle
bindsym $mod+Shift+q kill
bindsym $mod+Shift+space floating toggle
"""

# fluxbox with its default keys and menus, but no wallpaper: its setter
# says in a window of its own that it has none to set.
FLUXBOX_CONFIG = {
    "fluxbox/init": "session.styleOverlay: {config}/fluxbox/overlay\n",
    "fluxbox/overlay": "background: none\n",
}

# fluxbox's window menu (Alt+space): Maximize is its third item. The menu
# stays open after an item is chosen.
FLUXBOX_MENU_MAXIMIZE = (("keys", "alt+space"), ("menu_keys", "Down", "Down", "Down", "Return"),
                         ("menu_keys", "Escape"))

# Keys that xfwm4, marco, icewm and fluxbox bind alike.
ALT_F10_MAXIMISE = Route("Alt_F10_maximise", (("keys", "alt+F10"),))
ALT_F11_FULL_SCREEN = Route("Alt_F11_full_screen", (("keys", "alt+F11"),))

# openbox's, xfwm4's, marco's and icewm's window menus grey Maximize for this
# window, as their _NET_WM_ALLOWED_ACTIONS lists no maximise: the row reads
# that. openbox goes by the equal smallest and largest sizes alone; the
# other three grey it also for a Motif hint without maximise, so there only
# a window that loses both is offered Maximize.
MAXIMIZE_GREYED = Route("menu_Maximize_greyed",
                        (("not_allowed", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"),))

# xfwm4's window menu offers Fullscreen (its mnemonic F) to a fixed window
# and closes on the choice, but then leaves such a window as it was, as its
# Alt+F11 does (a Qt window without its state policy stays normal): one row
# for it, no rounds.
XFWM4_MENU_FULLSCREEN = (("keys", "alt+space"), ("menu_keys", "f"))

# icewm's window menu: its mnemonic x only marks the greyed Maximize and
# leaves the menu open; F chooses Fullscreen, which icewm applies (1280 x
# 1024) before the program can answer, and closes it. Rounds in one start:
# a full screen asked for by the user is left every time.
ICEWM_MENU_MAXIMIZE = (("keys", "alt+space"), ("menu_keys", "x"), ("menu_keys", "Escape"))
ICEWM_MENU_FULLSCREEN = (("keys", "alt+space"), ("menu_keys", "f"))

DESKTOPS = {d.name: d for d in [
    # Its window menu greys Maximize for a fixed window, and its default
    # keys ask for no state: EWMH, a resize and the title bar it is.
    Desktop("openbox", _x_session, routes=(MAXIMIZE_GREYED,)),
    Desktop("sway", _sway, beside=("openbox",), routes=SWAY_ROUTES),
    Desktop("labwc", _labwc, beside=("openbox",), routes=LABWC_ROUTES),
    Desktop("xfwm4", _beside_openbox(("xfwm4", "--compositor=off", "--sm-client-disable")),
            beside=("openbox",), routes=(
                ALT_F10_MAXIMISE,
                ALT_F11_FULL_SCREEN,
                MAXIMIZE_GREYED,
                Route("menu_Fullscreen", XFWM4_MENU_FULLSCREEN),
            )),
    Desktop("marco", _beside_openbox(("marco", "--no-composite", "--sm-disable")),
            beside=("openbox",), routes=(
                ALT_F10_MAXIMISE,
                # Its window menu greys Maximize and Resize for a fixed
                # window and has no full screen: nothing there to choose.
                MAXIMIZE_GREYED,
            )),
    Desktop("i3", _beside_openbox(("i3", "-c", "{config}/i3/config"),
                                  close_keys=("alt+shift+q",),
                                  config_files={"i3/config": I3_CONFIG}),
            beside=("openbox",), title_double_click=False,
            floating_tree=("i3-msg", "-t", "get_tree"), routes=(
                # Alt+Shift+space would tile it, and a tile ignores the size
                # hints: left out, as no program keeps its size there.
                Route("Alt_f_full_screen", (("keys", "alt+f"),)),
            )),
    Desktop("icewm", _beside_openbox(("icewm",), activate_by_title_click=True),
            beside=("openbox",), routes=(
        ALT_F10_MAXIMISE,
        ALT_F11_FULL_SCREEN,
        Route("menu_Maximize_greyed", (*MAXIMIZE_GREYED.steps, *ICEWM_MENU_MAXIMIZE)),
        Route("menu_Fullscreen", ICEWM_MENU_FULLSCREEN),
        Route("menu_Fullscreen_5_rounds", (*ICEWM_MENU_FULLSCREEN, ("normal",)) * 5),
    )),
    Desktop("fluxbox", _beside_openbox(("fluxbox", "-no-slit", "-no-toolbar", "-rc",
                                        "{config}/fluxbox/init"),
                                       sync_on_root=True, config_files=FLUXBOX_CONFIG),
            beside=("openbox",), title_double_click=False, routes=(
                ALT_F10_MAXIMISE,
                ALT_F11_FULL_SCREEN,
                Route("menu_Maximize", FLUXBOX_MENU_MAXIMIZE),
                # Full screen again once left: fluxbox leaves full screen by
                # deleting _NET_WM_STATE, which Qt's xcb plugin never reports,
                # so to Qt the second full screen is no change (fluxbox
                # ignores the size restore while full screen). The program
                # reads the property itself.
                Route("Alt_F11_twice", (("keys", "alt+F11"), ("normal",), ("keys", "alt+F11")),
                      programs=("qt",)),
                Route("ewmh_full_screen_twice", (("ewmh", "FULLSCREEN"), ("normal",),
                                                 ("ewmh", "FULLSCREEN")), programs=("qt",)),
                # Twenty rounds in one start: a state left once must be left
                # every time, whatever came before it.
                Route("Alt_F11_then_menu_Maximize_20_rounds",
                      (("keys", "alt+F11"), *FLUXBOX_MENU_MAXIMIZE, ("normal",)) * 20),
            )),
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
