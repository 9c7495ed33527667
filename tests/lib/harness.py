"""What every desktop, target and engine of the tests shares: waiting on a
condition, the processes they start, a private X server, and key names.

- wait_until() polls a condition; given the process it waits on, it fails
  at once, with that process's output, when the process ends first.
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
import shutil
import signal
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


# --- waiting ---------------------------------------------------------------------------

# How many times slower than a quiet machine this one runs: every wait's
# limit is multiplied by it. `./dev test` sets 2, as its lanes share the
# machine; the 32-bit guest, an emulated CPU, 3 times that. A limit only
# bounds a wait for a condition, so a larger one costs nothing while the
# condition comes.
SLOWNESS = int(os.environ.get("TRACKLORE_SLOWNESS", "1"))


def wait_until(condition, timeout, what, interval=0.02, watch=None):
    """Returns condition()'s first true value; raises Timeout after `timeout`
    seconds times SLOWNESS. With `watch`, a Process, raises Ended as soon as
    that process has ended, with what it printed."""
    timeout *= SLOWNESS
    deadline = time.monotonic() + timeout
    while True:
        if watch is not None and watch.poll() is not None:
            raise Ended(f"{watch.name} ended ({watch.returncode}) before {what}:\n"
                        f"{watch.output()}")
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def wait_until_equal(read, expected, timeout, what, watch=None):
    """Waits until read() gives `expected`; fails the test with what it gave last."""
    got = []

    def matches():
        got[:] = [read()]
        return got[0] == expected
    try:
        wait_until(matches, timeout, what, watch=watch)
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

    def end(self, timeout=10):
        end_processes([self], timeout)
        return self.returncode


def end_processes(procs, timeout=10, terminate=True):
    """Asks each process to end (unless it was told already another way,
    terminate=False), then waits up to `timeout` seconds for each, killing
    what stays."""
    procs = list(procs)
    if terminate:
        for proc in procs:
            if proc.poll() is None:
                proc.terminate()
    for proc in procs:
        try:
            proc.wait(timeout=timeout)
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


MODIFIERS = {
    "ctrl": Modifier("Control_L", 4, "Control", "\ue009"),
    "shift": Modifier("Shift_L", 1, "Shift", "\ue008"),
    "alt": Modifier("Alt_L", 8, "Alt", "\ue00a"),
    "super": Modifier("Super_L", 64, "Meta", "\ue03d"),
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
