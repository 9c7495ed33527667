"""What every program under test offers the cases: one Target interface.

A case drives a window only through these methods, so one table of cases
runs against every program. What differs between the programs lives in the
subclasses, each difference with its reason; a case that a program cannot
hold is listed in its class's `cannot_hold`, and the suite marks it there.

Reading back (field_text, result_lines, focused, accessible, geometry)
presses no key and changes nothing in the window. Before it reads, a target
waits until the program has handled all the input sent so far (settle).
"""

import dataclasses
import functools
import os
import re
import subprocess
import time

from harness import (HarnessError, Process, Timeout, limit, read_ppm, read_tail, run,
                     wait_until, wait_until_equal)

# The source tree, whose build folders hold what ./dev builds: each
# option's default.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


@dataclasses.dataclass(frozen=True)
class Option:
    """A command-line option of the suite, which sets the class attribute
    `sets` of the target class that declares it, for its subclasses too."""

    flag: str
    default: object
    help: str
    sets: str = None
    settings: dict = dataclasses.field(default_factory=dict)  # more of addoption's


def built(preset, path):
    """Where the preset's build folder holds `path`: an option's default."""
    return os.path.join(ROOT, "build", preset, path)


def given(config, option):
    """Whether `option` was given on the command line, not left at its
    default: a build given and missing fails where a default one skips."""
    return any(a == option or a.startswith(option + "=") for a in config.invocation_params.args)


COMPOSE_FILE = "/usr/share/X11/locale/en_US.UTF-8/Compose"


@functools.cache
def _compose_sequences():
    """Character -> keysym names after Multi_key, from the locale's Compose
    file, which Qt's compose input method and Xlib's read too (C.UTF-8 uses
    en_US's)."""
    sequences = {}
    pattern = re.compile(r'^<Multi_key>((?:\s*<\w+>)+)\s*:\s*"([^"\\])"')
    with open(COMPOSE_FILE, encoding="utf-8") as f:
        for line in f:
            m = pattern.match(line)
            if m and m.group(2) not in sequences:
                sequences[m.group(2)] = re.findall(r"<(\w+)>", m.group(1))
    return sequences


def centre(rect):
    return rect["left"] + rect["width"] // 2, rect["top"] + rect["height"] // 2


class Target:
    """One program's window, started afresh for each case: a record of all
    there is about that program on one platform (targets.py lists them)."""

    name = "?"  # in every case id: "qt", "win32", "web-chromium"
    dpis = (96,)  # the display scales its window is tested at
    # The build folder whose ctest runs this target at each dpi (the
    # `tracklore_add_suite` of its tests/ folder), with these labels and a
    # time-out for a run's worth of cases.
    build = None
    labels = ("window",)
    ctest_timeout = 1200
    # What a lone surrogate reads back as.
    lone_surrogate = "?"
    # Case id -> ("skip" or "xfail", why this program cannot hold it).
    cannot_hold = {}
    # What a case needs (each step's verb, and a case's own `needs`) that
    # this program lacks -> why; a case that needs it is skipped. A desktop
    # window lacks what only a browser's page meets.
    lacks = {
        "compose": "no input method of the desktop's shows a composition in the field "
                   "before it commits",
        "virtual": "no desktop keyboard's key arrives as keyCode 229, a browser's sign "
                   "of a virtual keyboard",
        "link_tab_stop": "the window's link is no tab stop: Tab from Edit1 goes round "
                         "to Memo1 (Tab_out_of_Edit1_and_back_decodes_nothing)",
    }
    # The desktop it runs on, a record of desktops.py.
    desktop = "openbox"
    # The desktops of the desktop matrix it also runs on (test_desktops.py).
    matrix_desktops = ()
    # This target's own command-line options (Option), each defaulting to
    # what ./dev builds; a subclass has its base's too.
    options = ()
    # Seconds within which the window must come up on a quiet machine, and
    # a factor for every time limit of this program's (limit(): a program
    # under valgrind is many times slower).
    start_timeout = 60
    slowness = 1
    # Key presses in the soak, unless --soak-keys says otherwise.
    soak_keys = 1000

    def __init__(self, session, tools, dpi, artifacts=None):
        self.session = session
        self.artifacts = artifacts  # a folder for what a failure leaves, or None
        self.x = session.x
        self.tools = tools
        self.dpi = dpi
        self.layout = tools.layout(dpi)
        self.window = None  # the X window of the client area, once started

    @classmethod
    def id(cls, dpi):
        return f"{cls.name}-{dpi}dpi"

    # --- the suite's options, and the session's share of a program's set-up -------------
    @classmethod
    def declared_options(cls):
        """(the class that declares it, the Option) for its options and its
        bases', bases first."""
        for base in reversed(cls.__mro__):
            for option in vars(base).get("options", ()):
                yield base, option

    @classmethod
    def configure(cls, config):
        """Takes this target's settings from the options."""
        for base, option in cls.declared_options():
            if option.sets:
                setattr(base, option.sets, config.getoption(option.flag))

    @classmethod
    def selected(cls, config):
        """Whether the options leave this target in the run."""
        return True

    @classmethod
    def missing(cls, config):
        """Why this program cannot be tested (its build is missing), or None."""
        return None

    @classmethod
    def known_fault(cls, config, desktop, route):
        """Why this program still fails a row of the desktop matrix where
        the fault is known and not mended (the row is then a strict xfail,
        so that a mend shows), or ""."""
        return ""

    @classmethod
    def prepare(cls, session, config, dpi):
        """Called once per session and dpi before the first start there, for
        set-up the starts share (a Wine prefix); returns what teardown gets."""
        return None

    @classmethod
    def teardown(cls, prepared):
        pass

    # --- start and end --------------------------------------------------------------
    def start(self):
        """Starts the program; returns once its window is up, with the focus
        where the program puts it first, ready for keys."""
        raise NotImplementedError

    def close(self):
        """Closes the window with Alt+F4, as a user would; returns the exit code."""
        raise NotImplementedError

    def kill(self):
        """Ends the program however it stands (after a case, or a failure)."""
        raise NotImplementedError

    def alive(self):
        raise NotImplementedError

    def log(self):
        """What the program printed, for failure reports."""
        return ""

    def screenshot(self, path):
        """Saves the client area as a picture, for failure reports."""
        if self.window is not None:
            run(["import", "-window", str(self.window), path], 30, env=self.session.env,
                capture_output=True)

    def use_colours(self, colours):
        """Starts the program under these system colours (a record with face,
        text, link and highlight, each (r, g, b)) rather than the platform's
        own; called before start(), undone once the program has ended. A
        target whose platform tells a running program of a change of scheme
        takes it while the program runs too."""
        raise NotImplementedError

    def pixels(self):
        """The client area as drawn: (width, height, pixel) where pixel(x, y)
        is (r, g, b)."""
        raise NotImplementedError

    # --- input ------------------------------------------------------------------------
    def place(self, control):
        """A control's rectangle within the client area, from the layout."""
        return self.layout["controls"][control]["rect"]

    def click(self, control, button=1):
        """Clicks the middle of a control, as the layout places it."""
        x, y = centre(self.place(control))
        self.x.click(self.window, x, y, button)

    def press(self, *keys):
        """Presses keys by name: "Return", "BackSpace", "ctrl+a", "shift+Tab"."""
        self.x.press(*keys)

    def type_text(self, text):
        """Types text key by key into whatever has the focus."""
        for char in text:
            self.x.type_char(char)

    def commit_text(self, text):
        """Commits text into the focused field as an input method does. A
        program with no input method to drive lists the cases in cannot_hold."""
        raise NotImplementedError

    def paste(self, text):
        """Pastes text into Edit1 from its context menu, with the mouse: a
        change made without a key."""
        raise NotImplementedError

    def compose_and_commit(self, composition, committed):
        """An input method shows `composition` in the field, then commits
        `committed`; no key reaches the program that it decodes."""
        raise NotImplementedError

    def virtual_key(self, text):
        """A phone's on-screen key: keydown with keyCode 229, then the text."""
        raise NotImplementedError

    def click_link(self):
        self.session.forget_opened()
        self.click("RzURLLabel1")

    # --- reading back -------------------------------------------------------------------
    def settle(self):
        """Waits until the program has handled all input sent so far."""
        raise NotImplementedError

    def field_text(self):
        self.settle()
        return self._text("Edit1")

    def result_text(self):
        """The result area's text as it stands, lines joined by "\\n"."""
        self.settle()
        return self._text("Memo1")

    def _text(self, control):
        """A control's text, read at once: field_text and result_text settle first."""
        raise NotImplementedError

    def result_lines(self):
        text = self.result_text()
        return text.split("\n") if text else []

    def focused(self):
        """The control name that has the keyboard focus ("Edit1", "Memo1"), or None."""
        raise NotImplementedError

    def accessible(self):
        """Control name -> (name, description) as a screen reader reads them."""
        raise NotImplementedError

    def geometry(self):
        """The window as the window manager sees it (see XInput.geometry),
        plus "controls": control name -> rect within the client area where
        the program can tell, and "default_icon": the icon a window without
        one of its own gets."""
        raise NotImplementedError

    def opened_address(self, seconds=20):
        """The address the link handed to the desktop's browser, or None."""
        try:
            found = self.wait(self.session.opened, seconds, "the link's address")
        except Timeout:
            return None
        return found[-1]

    def memory_kb(self):
        """The program's resident memory, in kB."""
        raise NotImplementedError

    # --- helpers for the cases ------------------------------------------------------------
    def expected(self, text):
        """What the result area must show after a key with `text` in the field."""
        return self.tools.lines(text, self.lone_surrogate)

    def eventually(self, read, expected, what, seconds=10):
        """Settles, then waits until read() gives `expected`; fails with what
        it gave last."""
        self.settle()
        return wait_until_equal(read, expected, seconds, what, slowness=self.slowness)

    # --- time limits: the harness's, for this program's slowness --------------------------
    def limit(self, seconds):
        return limit(seconds, self.slowness)

    def wait(self, condition, seconds, what, **kw):
        return wait_until(condition, seconds, what, slowness=self.slowness, **kw)


class DesktopTarget(Target):
    """A program with a window of its own on the session's X server (the Qt
    program, the Windows program under Wine): its process, Alt+F4, and what
    it printed."""

    def __init__(self, session, tools, dpi, artifacts=None):
        super().__init__(session, tools, dpi, artifacts)
        self.proc = None
        self._log_path = None  # where the program's output goes

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def close(self):
        """Closes the window with the desktop's keys for it (Alt+F4 but on i3)."""
        self._activate()
        self.press(*self.session.close_keys)
        try:
            status = self.proc.ended(60, self.slowness)
        finally:
            self._ended()
        if status is None:
            raise AssertionError("the program did not end on Alt+F4")
        return status

    def _activate(self):
        """Makes the window the one keys go to, as a click on its title would."""
        def active_with_keyboard():
            return self.x.active_window() == self.window and self.x.has_keyboard(self.window)
        if active_with_keyboard():
            return
        by_click = getattr(self.session, "activate_by_title_click", False)
        asked = [None]

        def active():
            if active_with_keyboard():
                return True
            # Asked again each second: under icewm a single click on the
            # title has now and then left the focus where it was.
            if asked[0] is None or time.monotonic() - asked[0] >= 1.0:
                title = self.x.title_bar(self.window) if by_click else None
                if title:
                    self.x.click_root(*title)
                elif asked[0] is None or by_click:
                    self.x.activate(self.window)
                asked[0] = time.monotonic()
            return False
        self.wait(active, 10, "the window to be active")

    def kill(self):
        if self.alive():
            self.proc.end(30, self.slowness)
        if self.proc is not None:
            self._ended()

    def _ended(self):
        """Tidies up after the program has ended, before the next start."""

    def commit_text(self, text):
        """Through a compose input method, which needs no server: the Qt
        program's own (Qt loads it when no other is named) or Xlib's, through
        which Wine reads its keys. It takes the keys of a compose sequence
        and commits the character as an input method does."""
        for char in text:
            keys = _compose_sequences().get(char)
            if keys is None:
                raise ValueError(f"no compose sequence commits {char!r}")
            self.settle()
            before = self._focused_text()
            self.press("Multi_key", *keys)
            self._arrived(before, char)

    def _focused_text(self):
        """(the focused control, its text) as they stand, before a key."""
        control = self.focused()
        return control, self._text(control) if control else None

    def _arrived(self, before, what):
        """Waits until a key typed after _focused_text() gave `before` has
        changed that control's text."""
        control, text = before
        if control is None:
            self.settle()
            return
        self.wait(lambda: self._text(control) != text, 10, f"{what!r} to reach {control}")

    def paste(self, text):
        holder = Process(self._clipboard_holder, env=self.session.env, stdin=subprocess.PIPE)
        try:
            holder.stdin.write(text.encode("utf-8"))
            holder.stdin.close()
            self.wait(lambda: self._on_clipboard(text), 10, "the text on the clipboard")
            before = self.field_text()
            self.click("Edit1", button=3)
            self._wait_for_menu()
            # Where the menu draws Paste is known to neither: Qt 6.4 leaves
            # its popup menus out of the accessible tree, and no other process
            # can read Wine's menu items. Its mnemonic picks it; the menu
            # holds the keyboard while it is open, so no key reaches Edit1.
            self.press("p")
            self.wait(lambda: self.field_text() != before, 20, "the paste to reach Edit1")
        finally:
            holder.end()

    # A program that offers the clipboard's text until it is ended.
    _clipboard_holder = ("xclip", "-quiet", "-selection", "clipboard", "-i")

    def _on_clipboard(self, text):
        """Whether the clipboard offers the holder's text."""
        return self.x.d.get_selection_owner(self.x.atom("CLIPBOARD")) != 0

    def _wait_for_menu(self):
        self.wait(self._menu_open, 10, "the context menu")

    def _menu_open(self):
        """Whether the program's context menu is up."""
        raise NotImplementedError

    def memory_kb(self):
        """The program's resident memory. Under Wine too: the wine process
        turns into the program and keeps its pid."""
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise HarnessError("no VmRSS")

    def log(self):
        return read_tail(self._log_path)

    def pixels(self):
        width, height, raw = read_ppm(run(
            ["import", "-window", str(self.window), "-depth", "8", "ppm:-"], 30,
            env=self.session.env, check=True, capture_output=True).stdout)

        def pixel(x, y):
            at = 3 * (y * width + x)
            return tuple(raw[at:at + 3])
        return width, height, pixel
