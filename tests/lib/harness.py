"""What every desktop, target and engine of the tests shares: waiting on a
condition, the processes they start, a private X server, and key names.

- limit() is the one deadline: every time limit of the tests (a wait, a
  select, a socket, a subprocess) is a figure for a quiet machine, scaled
  by it for the target's slowness and the run's.
- wait_until() polls a condition; given the process it waits on, it fails
  at once, with that process's output, when the process ends first.
- run(), wait_readable() and unix_socket() are subprocess.run, select and
  a socket with their time limits from limit().
- environment() is the one cleaner of the environment the tests' programs
  get: nothing of the desktop this process runs on reaches them.
- Process starts a child that ends with this process (however that ends: a
  ctest timeout kills only the suite), its output in a log file;
  end_processes() ends children, with a kill where a terminate is not
  enough.
- start_xvfb() starts an X server and tells its display once it listens.
- Session is a desktop's processes and its private folder (the X session,
  sway, weston).
- parse_key() reads a key name ("Return", "ctrl+a", "shift+Tab") into a
  Key; each sender turns that into its own input: XTEST keycodes, a
  Wayland keymap's keys, WebDriver key actions (webdriver_key_actions).

Runs with Debian's Python and its standard library alone.
"""

import ctypes
import dataclasses
import os
import re
import selectors
import shutil
import signal
import socket
import subprocess
import tempfile
import time


class HarnessError(RuntimeError):
    pass


class Timeout(HarnessError):
    """A condition did not come true in time."""


class Ended(HarnessError):
    """The process a wait watched ended first."""


def die_with_parent():
    """For a child process: ends it when the tests' process ends."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def read_tail(path, limit=4000):
    """The last `limit` characters of a log file (None: all of it); "" if
    there is none."""
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except (OSError, TypeError):
        return ""
    return text[-limit:] if limit else text


# --- time limits and waiting --------------------------------------------------------------

# How many times slower than a quiet machine this one runs: every time
# limit is multiplied by it. `./dev test` sets 2, as its lanes share the
# machine; the 32-bit guest, an emulated CPU, 3 times that. A limit only
# bounds a wait for something to happen, so a larger one costs nothing
# while it happens.
SLOWNESS = int(os.environ.get("TRACKLORE_SLOWNESS", "1"))


def limit(seconds, slowness=1):
    """A time limit of `seconds` on a quiet machine, for a program
    `slowness` times slower than usual (one under valgrind), on this run's
    machine."""
    return seconds * slowness * SLOWNESS


class Deadline:
    """A moment `seconds` (scaled by limit()) from now."""

    def __init__(self, seconds, slowness=1):
        self.seconds = limit(seconds, slowness)
        self._end = time.monotonic() + self.seconds

    def left(self):
        """Seconds until the deadline, 0 once it has passed."""
        return max(0.0, self._end - time.monotonic())

    def passed(self):
        return time.monotonic() > self._end


def wait_until(condition, seconds, what, interval=0.02, watch=None, slowness=1):
    """Returns condition()'s first true value; raises Timeout after
    limit(seconds, slowness). With `watch`, a Process, raises Ended as soon
    as that process has ended, with what it printed."""
    deadline = Deadline(seconds, slowness)
    while True:
        if watch is not None and watch.poll() is not None:
            raise Ended(f"{watch.name} ended ({watch.returncode}) before {what}:\n"
                        f"{watch.output()}")
        value = condition()
        if value:
            return value
        if deadline.passed():
            raise Timeout(f"timed out after {deadline.seconds} s waiting for {what}")
        time.sleep(interval)


def wait_readable(stream, deadline):
    """Whether `stream` (a file or socket) has something to read before the
    Deadline passes."""
    with selectors.DefaultSelector() as selector:
        selector.register(stream, selectors.EVENT_READ)
        return bool(selector.select(deadline.left()))


def run(argv, seconds, slowness=1, **kw):
    """subprocess.run, ended after limit(seconds, slowness)."""
    return subprocess.run(argv, timeout=limit(seconds, slowness), **kw)


def unix_socket(path, seconds):
    """A stream socket connected to `path`, each of its calls bounded by
    limit(seconds)."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.settimeout(limit(seconds))
        s.connect(path)
    except BaseException:
        s.close()
        raise
    return s


# The environment of a desktop session that is not the tests' own: nothing
# of it may reach the programs under test, which get the display and
# settings of the session they run in. (DISPLAY and the session bus are the
# suite's own once its X session runs.)
FOREIGN_ENVIRONMENT = (
    "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "AT_SPI_BUS_ADDRESS",
    "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION",
    "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_IM_MODULE",
    "XMODIFIERS", "GTK_MODULES", "GTK_IM_MODULE", "GDK_BACKEND", "GDK_SCALE")


def read_ppm(data):
    """A binary PPM of 8-bit channels (import's, grim's): (width, height, RGB
    bytes)."""
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not fields:
        raise HarnessError(f"not a binary PPM: {data[:20]!r}")
    return int(fields[1]), int(fields[2]), data[fields.end():]


def environment(base=None, **values):
    """This process's environment less the desktop's own variables
    (FOREIGN_ENVIRONMENT), or a session's `base` as it is, with `values`
    set; a value None leaves its name out."""
    env = {k: v for k, v in (os.environ if base is None else base).items()
           if base is not None or k not in FOREIGN_ENVIRONMENT}
    env.update(values)
    return {k: v for k, v in env.items() if v is not None}


def wait_until_equal(read, expected, seconds, what, watch=None, slowness=1):
    """Waits until read() gives `expected`; fails the test with what it gave last."""
    got = []

    def matches():
        got[:] = [read()]
        return got[0] == expected
    try:
        wait_until(matches, seconds, what, watch=watch, slowness=slowness)
    except Timeout:
        raise AssertionError(f"{what}:\n  expected {_short(expected)}\n"
                             f"  got      {_short(got[0])}") from None
    return got[0]


def _short(value, limit=400):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + f"... ({len(text)} characters)"


# --- processes -------------------------------------------------------------------------

class Process(subprocess.Popen):
    """A child process that ends when the tests' process ends. Its output,
    stdout and stderr together, goes to the file `log` (or nowhere) unless
    a keyword says otherwise; `name` is what a failure calls it."""

    def __init__(self, argv, *, name=None, log=None, **kw):
        self.name = name or os.path.basename(argv[0])
        self.log_path = log
        out = open(log, "wb") if log else subprocess.DEVNULL
        try:
            kw.setdefault("stdin", subprocess.DEVNULL)
            kw.setdefault("stdout", out)
            kw.setdefault("stderr", subprocess.STDOUT if kw["stdout"] is out else out)
            super().__init__(argv, preexec_fn=die_with_parent, **kw)
        finally:
            if log:
                out.close()

    def output(self, limit=4000):
        """The end of what it printed."""
        return read_tail(self.log_path, limit)

    def end(self, seconds=10, slowness=1):
        end_processes([self], seconds, slowness=slowness)
        return self.returncode

    def ended(self, seconds, slowness=1):
        """Waits for it to end by itself; its exit status, or None once
        limit(seconds, slowness) has passed."""
        try:
            return self.wait(timeout=limit(seconds, slowness))
        except subprocess.TimeoutExpired:
            return None


def end_processes(procs, seconds=10, terminate=True, slowness=1):
    """Asks each process to end (unless it was told already another way,
    terminate=False), then waits up to limit(seconds, slowness) for each,
    killing what stays."""
    procs = list(procs)
    if terminate:
        for proc in procs:
            if proc.poll() is None:
                proc.terminate()
    for proc in procs:
        try:
            proc.wait(timeout=limit(seconds, slowness))
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


# --- an X server -------------------------------------------------------------------------

def start_xvfb(size=(1280, 1024), depth=24, dpi=None, env=None, log=None):
    """A private X server (Xvfb) of one screen: (display name, its Process).
    It returns once the server listens; the caller ends the process."""
    # The server tells its display number on a pipe once it listens.
    read_end, write_end = os.pipe()
    argv = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x{depth}",
            "-nolisten", "tcp", "-noreset"]
    if dpi:
        argv += ["-dpi", str(dpi)]
    try:
        proc = Process(argv, log=log, env=env, pass_fds=(write_end,))
    finally:
        os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        end_processes([proc])
        raise HarnessError("Xvfb did not start: " + proc.output())
    return ":" + number, proc


# --- a desktop's processes ---------------------------------------------------------------

class Session:
    """A desktop: the processes it started, ended newest first when it
    stops, each with its log in the session's private folder."""

    prefix = "tracklore-session-"
    # What closes the active window there; a desktop of other keys (i3)
    # gives its own.
    close_keys = ("alt+F4",)

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix=self.prefix)
        self.env = {}
        self._procs = []  # (name, Process)

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        raise NotImplementedError

    def _log_path(self, name):
        return os.path.join(self.tmp, name + ".log")

    def _spawn(self, name, argv, env, **kw):
        proc = Process(argv, name=name, log=self._log_path(name), env=env, **kw)
        self._procs.append((name, proc))
        return proc

    def _log(self, name):
        return read_tail(self._log_path(name), 2000)

    def stop(self):
        end_processes(proc for _, proc in reversed(self._procs))
        self._procs = []
        shutil.rmtree(self.tmp, ignore_errors=True)


# --- key names -----------------------------------------------------------------------------
# A key name is an X keysym name ("Return", "BackSpace", "apostrophe", "F4")
# or one character ("a", "é"), after modifiers joined by "+": "ctrl+a",
# "shift+Tab", "ctrl+shift+u"; "+" alone is the plus key.


@dataclasses.dataclass(frozen=True)
class Modifier:
    keysym: str  # the key X presses for it
    xkb_mask: int  # XKB's real modifier, as a Wayland keyboard sends it held
    dom: str  # the DOM's name of the key (KeyboardEvent.key)
    webdriver: str  # WebDriver's code point of the key
    devtools: int  # its bit in a DevTools key event's modifiers


MODIFIERS = {
    "ctrl": Modifier("Control_L", 4, "Control", "\ue009", 2),
    "shift": Modifier("Shift_L", 1, "Shift", "\ue008", 8),
    "alt": Modifier("Alt_L", 8, "Alt", "\ue00a", 1),
    "super": Modifier("Super_L", 64, "Meta", "\ue03d", 4),
}
_MODIFIER_ALIASES = {"control": "ctrl", "meta": "super"}


@dataclasses.dataclass(frozen=True)
class NamedKey:
    dom: str  # KeyboardEvent.key
    webdriver: str  # WebDriver's code point
    code: str  # KeyboardEvent.code, on a US keyboard
    virtual_key: int  # Windows' virtual key code, which DevTools sends with the key
    text: str = ""  # what the key types


# The keys the tests press by their keysym name, besides characters.
NAMED_KEYS = {
    "Return": NamedKey("Enter", "\ue007", "Enter", 13, "\r"),
    "BackSpace": NamedKey("Backspace", "\ue003", "Backspace", 8),
    "Escape": NamedKey("Escape", "\ue00c", "Escape", 27),
    "Tab": NamedKey("Tab", "\ue004", "Tab", 9),
    "Home": NamedKey("Home", "\ue011", "Home", 36),
    "End": NamedKey("End", "\ue010", "End", 35),
    "Delete": NamedKey("Delete", "\ue017", "Delete", 46),
    "Left": NamedKey("ArrowLeft", "\ue012", "ArrowLeft", 37),
    "Right": NamedKey("ArrowRight", "\ue014", "ArrowRight", 39),
    "Up": NamedKey("ArrowUp", "\ue013", "ArrowUp", 38),
    "Down": NamedKey("ArrowDown", "\ue015", "ArrowDown", 40),
    "F4": NamedKey("F4", "\ue034", "F4", 115),
    "Shift_L": NamedKey("Shift", "\ue008", "ShiftLeft", 16),
    "Control_L": NamedKey("Control", "\ue009", "ControlLeft", 17),
    "Alt_L": NamedKey("Alt", "\ue00a", "AltLeft", 18),
}

# Keysym names of printable characters: the character.
KEYSYM_CHARACTERS = {
    "space": " ", "minus": "-", "equal": "=", "bracketleft": "[", "bracketright": "]",
    "backslash": "\\", "semicolon": ";", "apostrophe": "'", "grave": "`", "comma": ",",
    "period": ".", "slash": "/", "plus": "+",
}

# A character's key on a US keyboard: (KeyboardEvent.code, Windows' virtual
# key code), for characters other than letters and digits.
PUNCTUATION_CODES = {
    " ": ("Space", 32), "-": ("Minus", 189), "=": ("Equal", 187), "[": ("BracketLeft", 219),
    "]": ("BracketRight", 221), "\\": ("Backslash", 220), ";": ("Semicolon", 186),
    "'": ("Quote", 222), "`": ("Backquote", 192), ",": ("Comma", 188), ".": ("Period", 190),
    "/": ("Slash", 191),
}


def character_code(character):
    """(KeyboardEvent.code, Windows' virtual key) of the US keyboard's key
    that types `character`; ("", 0) where none does."""
    if character in PUNCTUATION_CODES:
        return PUNCTUATION_CODES[character]
    if character.isascii() and character.isalpha():
        return "Key" + character.upper(), ord(character.upper())
    if character.isascii() and character.isdigit():
        return "Digit" + character, ord(character)
    return "", 0


@dataclasses.dataclass(frozen=True)
class Key:
    """One key press: `key`, a keysym name or a character, with `modifiers`
    held (names of MODIFIERS, in the order given)."""

    key: str
    modifiers: tuple = ()

    def held(self, modifier):
        return modifier in self.modifiers

    @property
    def character(self):
        """The character the key types unmodified, or None for a named key."""
        if len(self.key) == 1:
            return self.key
        return KEYSYM_CHARACTERS.get(self.key)

    @property
    def named(self):
        """The key's NamedKey, or None for a character."""
        return NAMED_KEYS.get(self.key)

    @property
    def dom(self):
        """What the page reads as KeyboardEvent.key: a named key's name, or
        the character, a letter in upper case with Shift."""
        if self.named:
            return self.named.dom
        char = self.character
        if char is None:
            return self.key
        return char.upper() if self.held("shift") and char.isalpha() else char


def parse_key(name):
    """A key name -> Key: "ctrl+a" -> Key("a", ("ctrl",)), "Return" -> Key("Return")."""
    *mods, key = name.split("+") if len(name) > 1 else [name]
    modifiers = []
    for m in mods:
        m = _MODIFIER_ALIASES.get(m.lower(), m.lower())
        if m not in MODIFIERS or not key:
            raise ValueError(f"no such key: {name!r}")
        modifiers.append(m)
    return Key(key, tuple(modifiers))


def parse_keys(names):
    return [parse_key(name) for name in names]


def webdriver_key_actions(names):
    """WebDriver key actions for keys by name, each pressed and released,
    its modifiers held around it."""
    actions = []
    for key in parse_keys(names):
        values = [MODIFIERS[m].webdriver for m in key.modifiers]
        values.append(key.named.webdriver if key.named else key.dom)
        actions += [{"type": "keyDown", "value": v} for v in values]
        actions += [{"type": "keyUp", "value": v} for v in reversed(values)]
    return actions


def webdriver_text_actions(text):
    """WebDriver key actions that type `text`, a key per character."""
    return [{"type": kind, "value": c} for c in text for kind in ("keyDown", "keyUp")]
