"""The Windows program as a Target: the .exe under Wine, keys through XTEST,
read back by the window probe (tests/win32/window_probe.cpp), which asks
the window from outside with WM_GETTEXT, GetGUIThreadInfo and the
accessible objects, and presses nothing.

Before every read the target waits until the program has handled all input
sent so far, in two steps: a _NET_WM_PING through the window's X connection
comes back only once Wine has taken every earlier X event off that
connection into the program's queue; then the probe waits until the window
gets a repaint, which Windows hands out only when no input is left in the
queue.

The launcher is an option (--wine): "wine", Debian's, which picks the Wine
installed (wine32 where there is one), or "wine64", the 64-bit one. Each
dpi gets a Wine prefix of its own, made once per session (wine_prefix.py).
"""

import os
import re
import time

from Xlib import X
from Xlib import display as xdisplay
from Xlib.ext import xtest
from Xlib.protocol import event

from desktops import X_DESKTOPS
from harness import Deadline, HarnessError, Process, run, wait_readable
from target import DesktopTarget, Option, built
from win32_probe import Probe
from wine_prefix import WinePrefixes, find_launcher



class _Pinger:
    """_NET_WM_PING on a connection of its own, which listens on the root
    window for the answers."""

    def __init__(self, name):
        self.d = xdisplay.Display(name)
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.ping = self.d.intern_atom("_NET_WM_PING")
        self.stamp = 0

    def round_trip(self, window, deadline):
        self.stamp += 1
        w = self.d.create_resource_object("window", window)
        w.send_event(event.ClientMessage(window=w, client_type=self.protocols,
                                         data=(32, [self.ping, self.stamp, window, 0, 0])),
                     event_mask=0)
        self.d.flush()
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == X.ClientMessage and e.client_type == self.protocols and \
                        list(e.data[1][:2]) == [self.ping, self.stamp]:
                    return
            if deadline.passed():
                raise HarnessError(f"the window did not answer a ping in {deadline.seconds} s")
            wait_readable(self.d.fileno(), deadline)

    def close(self):
        self.d.close()


class _Prefix:
    """What the starts at one dpi share: the Wine prefix and a probe in it."""

    def __init__(self, wine, env, probe):
        self.wine, self.env, self.probe = wine, env, probe


class Win32Target(DesktopTarget):
    name = "win32"
    build = "win64"
    labels = ("wine",)
    # Making a Wine prefix for each dpi is most of the time.
    ctest_timeout = 1800
    # Wine takes the display's dpi from the prefix (LogPixels), and the
    # program lays its window out for it itself.
    dpis = (96, 144, 192)
    # The X desktops of the desktop matrix (test_desktops.py), at 96 dpi.
    matrix_desktops = X_DESKTOPS
    # The probe reads the UTF-16 code units exactly: half a surrogate pair
    # reads back as itself.
    lone_surrogate = None
    cannot_hold = {
        "paste_of_32767_digits_after_WD_then_Enter": (
            "skip", "Wine's multi-line edit needs minutes to lay out one unbroken line of "
                    "32,765 characters (11 s for 10,000)"),
    }

    program = None
    launcher = None
    probe_exe = None
    bare_window = None
    prefix_template = None
    _prefixes = {}  # (session, dpi) -> _Prefix
    _default_icon = {}  # "icon" -> the icon Wine gives a window without one
    _warmed_up = set()  # the sessions where the program has started once

    def __init__(self, session, tools, dpi, artifacts=None):
        super().__init__(session, tools, dpi, artifacts)
        self._pinger = None
        self._colours_before = None  # what use_colours changed, to put back

    options = (
        Option("--win32-program", built("win64", "ui/win32/tracklore.exe"),
               "the Windows program, run under --wine (default: the win64 preset's)",
               sets="program"),
        Option("--wine", "wine64",
               'the launcher of the Windows program: "wine64" (the default, for the win64 '
               'preset\'s), "wine" (Debian\'s, wine32 where installed), or a path'),
        Option("--wine-prefix-template", None,
               "a Wine prefix made beforehand (wineboot) that each dpi's prefix is copied "
               "from, in hard links, instead of being made afresh", sets="prefix_template"),
        Option("--win32-probe", built("win64", "tests/win32/window_probe.exe"),
               "the window probe built with the .exe (default: the win64 preset's)",
               sets="probe_exe"),
        Option("--win32-bare-window", built("win64", "tests/win32/bare_window.exe"),
               "a window with no icon of its own, built with the .exe: it shows the icon Wine "
               "gives such a window (default: the win64 preset's)", sets="bare_window"),
    )

    # --- the session's share --------------------------------------------------------
    @classmethod
    def configure(cls, config):
        super().configure(config)
        try:
            cls.launcher = find_launcher(config.getoption("--wine"))
        except FileNotFoundError:
            cls.launcher = None

    # Rows of the desktop matrix that Wine of at least this major version
    # fails, and why: (desktop, route) -> (version, reason).
    WINE_FAULTS = {
        (desktop, route): (10, "Wine 10 keeps one maximised state for both directions and reads "
                               "one direction alone as not maximised, so it never asks the window "
                               "manager to remove it; a program could only by maximising fully "
                               "and back. fluxbox keeps the state, and the size with it")
        for desktop in ("fluxbox",)
        for route in ("ewmh_maximise_vertically", "ewmh_maximise_horizontally")
    }

    @classmethod
    def known_fault(cls, config, desktop, route):
        fault = cls.WINE_FAULTS.get((desktop, route))
        if fault is None or cls.launcher is None:
            return ""
        version, reason = fault
        return reason if cls.wine_version() >= version else ""

    @classmethod
    def wine_version(cls):
        """Wine's major version ("wine-10.0" -> 10), read once."""
        if cls._wine_version is None:
            out = run([*cls.launcher, "--version"], 30, capture_output=True, text=True).stdout
            found = re.match(r"wine-(\d+)", out.strip())
            cls._wine_version = int(found.group(1)) if found else 0
        return cls._wine_version

    _wine_version = None

    @classmethod
    def missing(cls, config):
        for what, path in (("the Windows program", cls.program),
                           ("the window probe", cls.probe_exe)):
            if not path or not os.path.isfile(path):
                return (f"{what} is not built ({path}); build the win64 preset or give "
                        "--win32-program and --win32-probe")
        if cls.launcher is None:
            return f"no Wine launcher {config.getoption('--wine')!r}; install wine"
        return None

    @classmethod
    def prepare(cls, session, config, dpi):
        wine = WinePrefixes(cls.launcher, os.path.join(session.tmp, f"wine-{dpi}"), session.env,
                            cls.prefix_template)
        env = wine.env(dpi)
        prefix = _Prefix(wine, env, Probe(cls.launcher, cls.probe_exe, env))
        cls._prefixes[(session, dpi)] = prefix
        return prefix

    @classmethod
    def teardown(cls, prepared):
        prepared.probe.close()
        prepared.wine.close()
        cls._prefixes = {d: p for d, p in cls._prefixes.items() if p is not prepared}

    @property
    def _prefix(self):
        return self._prefixes[(self.session, self.dpi)]

    # --- start and end ------------------------------------------------------------------
    def _launch(self, program, caption):
        """Starts a program in the prefix: its process and its window."""
        log_path = os.path.join(self.session.tmp, f"win32-{time.monotonic_ns()}.log")
        proc = Process([*self.launcher, program], name=program, log=log_path,
                       env=self._prefix.env)
        window = self.wait(lambda: self.x.find_window(proc.pid, caption), self.start_timeout,
                           f"the window of {program}", watch=proc)
        return proc, window, log_path

    def start(self):
        if self.session not in Win32Target._warmed_up:
            # The first key Wine gets on a key code given a new character is
            # lost, once an X session (seen with Wine 8.0 under Xvfb): a
            # start of its own takes that loss.
            Win32Target._warmed_up.add(self.session)
            self._start()
            self._type_on_spare_key("\u00e9")
            self.settle()
            super().kill()  # the case's colours stay
        return self._start()

    def _start(self):
        self.proc, self.window, self._log_path = self._launch(self.program,
                                                              self.layout["window"]["caption"])
        self._pinger = _Pinger(self.session.env["DISPLAY"])
        # The window manager activates the new window; the program then puts
        # the focus on its first control, and only then do keys land.
        self.wait(self.focused, self.start_timeout, "the focus in the window", watch=self.proc)
        return self

    def _ended(self):
        # The wineserver drops the window of an ended process on its own
        # time; the next start must not find this one.
        self.wait(lambda: not self._prefix.probe.ask("state")["found"], 30,
                  "the ended program's window to go")
        if self._pinger:
            self._pinger.close()
            self._pinger = None

    # The system colours, as Windows keeps them for each user; a program
    # reads them from there as it starts.
    COLOURS_KEY = r"Control Panel\Colors"

    def use_colours(self, colours):
        """In the prefix's registry, shared by the starts at this dpi: the
        values it held go back as the case's program is killed."""
        wanted = {"ButtonFace": colours.face, "Window": colours.face,
                  "WindowText": colours.text, "ButtonText": colours.text,
                  "HotTrackingColor": colours.link, "Hilight": colours.highlight,
                  "HilightText": colours.face}
        wine = self._prefix.wine
        held = wine.strings(self.dpi, "HKCU\\" + self.COLOURS_KEY)
        self._colours_before = {name: held[name] for name in wanted if name in held}
        wine.set_strings(self.dpi, self.COLOURS_KEY,
                         {name: "%d %d %d" % rgb for name, rgb in wanted.items()})

    def _put_colours_back(self):
        if self._colours_before:
            self._prefix.wine.set_strings(self.dpi, self.COLOURS_KEY, self._colours_before)
        self._colours_before = None

    def kill(self):
        super().kill()
        self._put_colours_back()  # after every case, however it ended

    # --- input ---------------------------------------------------------------------------
    def type_text(self, text):
        for char in text:
            if 0x20 <= ord(char) <= 0x7E:
                self.x.type_char(char)  # on the keyboard map
                continue
            before = self._focused_text()
            self._type_on_spare_key(char)
            # Wine reads the new keyboard map when it takes the key, so the
            # key must be in before that key code changes again.
            self._arrived(before, char)

    _spare_keycode = None

    def _type_on_spare_key(self, char):
        """Types a character the keyboard map lacks on a key code of its
        own. Wine gives a key code a virtual key only while its table of
        them has room, which it fills from the lowest key code up, and never
        gives code 8 one: so the lowest free code above 8, each time."""
        d = self.x.d
        if Win32Target._spare_keycode is None:
            first = d.display.info.min_keycode
            mapping = d.get_keyboard_mapping(first, d.display.info.max_keycode - first + 1)
            Win32Target._spare_keycode = next(
                first + i for i, syms in enumerate(mapping) if i and not any(syms))
        code = Win32Target._spare_keycode
        sym = self.x.char_keysym(char)
        d.change_keyboard_mapping(code, [(sym, sym)])
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        d.sync()

    def _menu_open(self):
        return self._prefix.probe.ask("menu")["found"]

    # --- reading back --------------------------------------------------------------------
    def _state(self):
        """What the probe reads, once the program has handled all input."""
        self.x.d.sync()
        self._pinger.round_trip(self.window, Deadline(60, self.slowness))
        state = self._prefix.probe.ask("state", Deadline(150, self.slowness))
        if not state.get("found"):
            raise HarnessError("the probe finds no Tracklore window")
        if not state.get("settled"):
            raise HarnessError("the program did not come to rest within 120 s")
        return state

    def settle(self):
        self._state()

    @staticmethod
    def _text_in(state, control):
        return state["controls"][control]["text"].replace("\r\n", "\n")

    @staticmethod
    def _focus_in(state):
        # Keys land in the program only while Wine holds the X focus.
        return state["focus"] if state.get("foreground") else None

    def _text(self, control):
        return self._text_in(self._state(), control)

    # Each read settles by itself (_state).
    def field_text(self):
        return self._text("Edit1")

    def result_text(self):
        return self._text("Memo1")

    def focused(self):
        return self._focus_in(self._state())

    def accessible(self):
        self.settle()
        read = self._prefix.probe.ask("accessible")
        return {control: (read[control]["name"]["text"], read[control]["description"]["text"])
                for control in ("Edit1", "Memo1", "RzURLLabel1") if control in read}

    def accessible_roles(self):
        """Control name -> the role number its accessible object gives."""
        self.settle()
        read = self._prefix.probe.ask("accessible")
        return {control: read[control]["role"]["number"]
                for control in ("Edit1", "Memo1", "RzURLLabel1") if control in read}

    def geometry(self):
        state = self._state()
        g = self.x.geometry(self.window)
        places = {name: dict(zip(("left", "top", "width", "height"), c["place"]))
                  for name, c in state["controls"].items()}
        # The probe gives each place within its parent; the link's parent is
        # the status bar.
        bar = places["RzStatusBar1"]
        link = places["RzURLLabel1"]
        link["left"] += bar["left"]
        link["top"] += bar["top"]
        g["controls"] = places
        g["client"] = dict(zip(("left", "top", "width", "height"), state["client"]))
        g["dpi"] = state["dpi"]
        g["memo1_line_pitch"] = state["memo1LinePitch"]
        g["default_icon"] = self._wine_default_icon()
        return g

    def _wine_default_icon(self):
        """The icon Wine gives a window that has none of its own: that of a
        bare window, started once."""
        if "icon" not in self._default_icon:
            if not self.bare_window or not os.path.isfile(self.bare_window):
                raise HarnessError(f"the bare window is not built ({self.bare_window})")
            proc, window, _ = self._launch(self.bare_window, "Bare window")
            try:
                self._default_icon["icon"] = self.x.geometry(window)["icon"]
            finally:
                proc.end()
        return self._default_icon["icon"]
