"""The Wayland desktops of the window suite, and real input into one.

SwaySession starts a headless sway (no X server behind it: Xwayland is
off) with a virtual keyboard and a virtual pointer on its seat for the
whole session (tests/lib/wayland_input): with a keyboard on the seat all
along, the focused window keeps its keyboard focus; a tool that brings its
own keyboard for each call (wtype) leaves the seat without one between
calls, and the first key of a call is then often lost.
sway refuses to run as root. Under root it runs as nobody, in a runtime
folder of that user's; the programs under test keep running as the suite's
user, and reach it through the socket's full path.

It shares the X session's session bus, accessibility bus and stand-in
browser: this process reads every window over AT-SPI, and libatspi finds
its bus once per process.

Weston is a headless weston drawing with pixman, with no input of its own
to drive: test_weston reads what the program asks of it and draws there.
"""

import glob
import json
import os
import re
import struct
import subprocess
import tempfile

from Xlib import XK

from harness import (MODIFIERS, Deadline, HarnessError, Session, environment, parse_keys, run,
                     read_ppm, unix_socket, wait_readable, wait_until)

XK.load_keysym_group("xkb")  # ISO_Left_Tab among them

NOBODY = 65534

# sway's configuration: no X server, one output of a fixed size, Alt+F4
# closes the focused window and Super+F11 toggles full screen as desktops
# bind them, and no key repeat (a press left waiting on a busy machine
# would otherwise type twice).
CONFIG = """\
xwayland disable
output * resolution {width}x{height} position 0 0
input type:keyboard repeat_rate 0
bindsym Mod1+F4 kill
bindsym Mod4+F11 fullscreen toggle
"""

# The keyboard's keymap gives each key one symbol, whatever the modifiers;
# where a real keyboard's key gives another symbol with Shift, that one is
# sent, as the keyboard would: Shift+Tab is ISO_Left_Tab, which Qt reads as
# Backtab.
_SHIFTED = {"Tab": "ISO_Left_Tab"}
# What the keymap holds from the start: the keys the cases press by name,
# and the printable ASCII characters. Characters beyond it are added as a
# text needs them.
_FIRST_SYMBOLS = ("Return BackSpace Tab ISO_Left_Tab Escape Delete Home End Left Right Up Down "
                  "F4 Multi_key").split() + [f"U{c:04X}" for c in range(0x20, 0x7F)]


def _keymap(symbols):
    """An XKB keymap with a key for each symbol, keycodes from 9 on, as a
    virtual keyboard hands it to the compositor (ending in a NUL)."""
    keys = [(f"K{i + 9}", i + 9, sym) for i, sym in enumerate(symbols)]
    return "".join([
        "xkb_keymap {\n",
        'xkb_keycodes "tracklore" {\n',
        f"    minimum = 8;\n    maximum = {len(symbols) + 9};\n",
        *(f"    <{name}> = {code};\n" for name, code, _ in keys),
        "};\n",
        'xkb_types "tracklore" {};\n',
        'xkb_compatibility "tracklore" {};\n',
        'xkb_symbols "tracklore" {\n',
        *(f"    key <{name}> {{[ {sym} ]}};\n" for name, _, sym in keys),
        "};\n",
        "};\n\0"])


def wayland_messages(log, sent=True):
    """The requests a client sent (or with sent=False the events it got),
    read from what it printed with WAYLAND_DEBUG set, as
    "interface.request(arguments)" with object numbers left out."""
    arrow = "-> " if sent else ""
    # libwayland 1.23 (Debian 13) names the queue and writes objects as
    # interface#N, where 1.21 (Debian 12) writes interface@N.
    return [re.sub(r"[@#]\d+", "", m.group(1))
            for m in re.finditer(rf"^\[[\d. ]+\]\s+(?:\{{[^}}]*\}}\s+)?{arrow}(\w+[@#]\d+\..*)$",
                                 log, re.M)]


def _as_nobody(*paths):
    """The command prefix that runs a compositor which refuses root (sway,
    cage) as nobody when this is root, with `paths` made that user's; none
    otherwise."""
    if os.geteuid() != 0:
        return []
    for path in paths:
        os.chown(path, NOBODY, NOBODY)
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


def _own_network():
    """Under root, a network namespace of its own for a compositor that starts
    Xwayland (cage, labwc): Xwayland takes the first of displays 0 to 32
    whose abstract socket is free, and a run's other X servers (those of the
    Debian 13 root too, whose lock files this /tmp does not show) can hold
    them all."""
    return ["unshare", "--net"] if os.geteuid() == 0 else []


class VirtualInputSession(Session):
    """A wlroots compositor with the input tool's keyboard and pointer on its
    seat, on the X session's buses and stand-in browser."""

    def __init__(self, x_session, input_tool, screen=(1280, 1024)):
        super().__init__()
        self.x_session = x_session
        self.input_tool = input_tool
        self.screen = screen
        self.x = None  # no X server: input goes through self.press, self.click_at
        self._input = None
        self._symbols = []  # the keymap's, in keycode order
        self._keymaps = 0

    def _start_input(self):
        """The virtual keyboard and pointer, once self.env names the compositor."""
        self._input = self._spawn("input", [self.input_tool, *map(str, self.screen)], self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self._add_symbols(_FIRST_SYMBOLS)
        self._send("sync")

    def stop(self):
        if self._input and self._input.poll() is None:
            self._input.stdin.close()
        super().stop()

    # --- the stand-in browser, the X session's -------------------------------------
    def forget_opened(self):
        self.x_session.forget_opened()

    def opened(self):
        return self.x_session.opened()

    # --- the clipboard -------------------------------------------------------------
    def pasted(self, primary=False):
        """What another program pastes now: the clipboard's text, or the
        primary selection's; None when nothing offers one."""
        done = run(["wl-paste", "--no-newline", *(["--primary"] if primary else [])], 30,
                   env=self.env, capture_output=True)
        return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else None

    # --- input ------------------------------------------------------------------------
    def press(self, *names):
        """Presses keys named as "Return", "ctrl+a", "shift+Tab", "alt+F4";
        returns once the compositor has handled them all."""
        commands = []
        for key in parse_keys(names):
            mask = sum(MODIFIERS[m].xkb_mask for m in key.modifiers)
            name = _SHIFTED.get(key.key, key.key) if key.held("shift") else key.key
            if len(name) == 1:
                symbol = _char_symbol(name)
            elif XK.string_to_keysym(name):
                symbol = name
            else:
                raise ValueError(f"no such key: {name!r}")
            self._add_symbols([symbol])
            code = self._symbols.index(symbol) + 1  # XKB's keycode less 8
            commands += [f"mods {mask}", f"key {code}", "mods 0"] if mask else [f"key {code}"]
        self._send(*commands, "sync")

    def type_text(self, text):
        """Types text key by key; returns once the compositor has handled every key.
        One keymap holds all its characters, sent before the first key."""
        symbols = [_char_symbol(c) for c in text]
        self._add_symbols(symbols)
        self._send(*(f"key {self._symbols.index(s) + 1}" for s in symbols), "sync")

    def _add_symbols(self, symbols):
        """Hands the keyboard a keymap with these symbols too, if it lacks any."""
        new = [s for s in dict.fromkeys(symbols) if s not in self._symbols]
        if not new:
            return
        self._symbols += new
        self._keymaps += 1
        path = os.path.join(self.tmp, f"keymap-{self._keymaps}.xkb")
        with open(path, "w", encoding="utf-8") as f:
            f.write(_keymap(self._symbols))
        self._send(f"keymap {path}")

    def click_at(self, x, y, button=1):
        """Clicks at (x, y) of the output."""
        self._send(f"move {x} {y}", f"press {button}", f"release {button}", "sync")

    def double_click_at(self, x, y):
        """Two clicks at (x, y), well within any desktop's double-click time."""
        self._send(f"move {x} {y}", "press 1", "release 1", "press 1", "release 1", "sync")

    def _send(self, *commands):
        """Hands commands to the input tool; after a "sync", waits for its
        answer, which comes once the compositor has handled all of them."""
        try:
            self._input.stdin.write("".join(c + "\n" for c in commands))
            self._input.stdin.flush()
        except BrokenPipeError:
            raise HarnessError(f"the input tool ended: {self._log('input')}") from None
        if commands[-1] != "sync":
            return
        # It answers one line per sync, so nothing waits in the pipe's
        # buffer when select looks.
        deadline = Deadline(30)
        if not wait_readable(self._input.stdout, deadline):
            raise HarnessError(f"the input tool did not answer {commands!r} in "
                               f"{deadline.seconds} s")
        line = self._input.stdout.readline().strip()
        if line != "ok":
            raise HarnessError(f"the input tool did not take {commands!r} ({line!r}): "
                               f"{self._log('input')}")



class SwaySession(VirtualInputSession):
    prefix = "tracklore-sway-"

    # --- start and stop -----------------------------------------------------------
    def _start(self):
        # sway's own folder, its user's alone; the folders above it must
        # let that user through.
        os.chmod(self.tmp, 0o711)
        sway_dir = os.path.join(self.tmp, "sway")
        os.mkdir(sway_dir, 0o700)
        config = os.path.join(sway_dir, "config")
        with open(config, "w") as f:
            f.write(CONFIG.format(width=self.screen[0], height=self.screen[1]))
        drop = _as_nobody(config, sway_dir)
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)

        base = environment(self.x_session.env, DISPLAY=None)
        sway_env = environment(base, DBUS_SESSION_BUS_ADDRESS=None, HOME=sway_dir,
                               XDG_RUNTIME_DIR=sway_dir, WLR_BACKENDS="headless",
                               WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        sway = self._spawn("sway", [*drop, "sway", "--config", config], sway_env)

        def ready():
            sockets = glob.glob(os.path.join(sway_dir, "wayland-*[0-9]"))
            ipc = glob.glob(os.path.join(sway_dir, "sway-ipc.*.sock"))
            return (sockets[0], ipc[0]) if sockets and ipc else None
        display, self.ipc_path = wait_until(ready, 30, "sway's sockets", watch=sway)

        def answers():
            try:
                return self.ipc(3)  # GET_OUTPUTS
            except ConnectionRefusedError:
                return None  # its socket made, and not yet listened on
        wait_until(answers, 30, "sway to answer on its socket", watch=sway)

        self.env = dict(base, WAYLAND_DISPLAY=display, XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="wayland")
        self._start_input()
        wait_until(lambda: self._seat_has("keyboard") and self._seat_has("pointer"), 30,
                   "the virtual keyboard and pointer on the seat")

    def _seat_has(self, kind):
        seats = self.ipc(101)  # GET_SEATS
        return any(d.get("type") == kind for s in seats for d in s.get("devices", []))

    # --- sway's IPC -------------------------------------------------------------------
    def ipc(self, kind, payload=""):
        """One request over sway's IPC socket (i3's protocol); its answer."""
        body = payload.encode()
        with unix_socket(self.ipc_path, 30) as s:
            s.sendall(b"i3-ipc" + struct.pack("=II", len(body), kind) + body)
            head = _read(s, 14)
            length, _ = struct.unpack("=II", head[6:])
            return json.loads(_read(s, length))

    def command(self, text):
        """A sway command, as swaymsg sends it; fails unless sway did it."""
        for result in self.ipc(0, text):
            if not result.get("success"):
                raise HarnessError(f"sway refused {text!r}: {result.get('error')}")

    def view(self, pid):
        """sway's node of the window of process `pid`, or None."""
        def walk(node):
            yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from walk(child)
        return next((n for n in walk(self.ipc(4)) if n.get("pid") == pid), None)  # GET_TREE


# labwc's configuration: the window's title bar drawn by labwc, new windows
# in the output's middle, no key repeat, and keys for what its defaults
# bind to keys a test cannot spare: Alt+F4 closes, Super+F10 maximises,
# Super+F11 full screen, Super+F8 resizes to 800 x 600, Alt+Space opens
# the window menu (menu.xml: Maximize, then Fullscreen).
LABWC_RC = """\
<?xml version="1.0"?>
<labwc_config>
  <core><decoration>server</decoration></core>
  <placement><policy>center</policy></placement>
  <keyboard>
    <repeatRate>0</repeatRate>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="W-F10"><action name="ToggleMaximize"/></keybind>
    <keybind key="W-F11"><action name="ToggleFullscreen"/></keybind>
    <keybind key="W-F8"><action name="ResizeTo" width="800" height="600"/></keybind>
    <keybind key="A-space"><action name="ShowMenu" menu="client-menu" atCursor="no"/></keybind>
  </keyboard>
</labwc_config>
"""
LABWC_MENU = """\
<?xml version="1.0"?>
<openbox_menu>
  <menu id="client-menu">
    <item label="Maximize"><action name="ToggleMaximize"/></item>
    <item label="Fullscreen"><action name="ToggleFullscreen"/></item>
  </menu>
</openbox_menu>
"""
LABWC_MENU_ITEMS = ("Maximize", "Fullscreen")
# wlroots' headless backend makes its one output this size; labwc sets none.
LABWC_OUTPUT = (1280, 720)


class LabwcSession(VirtualInputSession):
    """A headless labwc, drawing with pixman, with the input tool's keyboard
    and pointer. It has no IPC: the window's states are read from what the
    compositor tells the program, and its place from a screenshot (grim)."""

    prefix = "tracklore-labwc-"

    def __init__(self, x_session, input_tool):
        super().__init__(x_session, input_tool, LABWC_OUTPUT)

    def _start(self):
        config = os.path.join(self.tmp, "labwc")
        os.mkdir(config)
        for name, text in (("rc.xml", LABWC_RC), ("menu.xml", LABWC_MENU)):
            with open(os.path.join(config, name), "w") as f:
                f.write(text)
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        base = environment(self.x_session.env, DISPLAY=None, XDG_RUNTIME_DIR=runtime)
        labwc = self._spawn("labwc", [*_own_network(), "labwc", "--config-dir", config],
                            environment(base, DBUS_SESSION_BUS_ADDRESS=None, HOME=config,
                                        WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                                        WLR_RENDERER="pixman"))

        def ready():
            sockets = glob.glob(os.path.join(runtime, "wayland-*[0-9]"))
            return os.path.basename(sockets[0]) if sockets else None
        display = wait_until(ready, 30, "labwc's socket", watch=labwc)
        self.env = dict(base, WAYLAND_DISPLAY=display, QT_QPA_PLATFORM="wayland")
        self._start_input()

    def screenshot_rgb(self):
        """The whole output: (width, height, RGB bytes)."""
        return read_ppm(run(["grim", "-t", "ppm", "-"], 30, env=self.env, check=True,
                            capture_output=True).stdout)

    def open_window_menu(self, item):
        """Picks an item of the window menu with the keyboard, as its user
        would: the menu holds the keys while it is open."""
        self.press("alt+space")
        self.press(*["Down"] * (LABWC_MENU_ITEMS.index(item) + 1), "Return")


class CageSession(Session):
    """A headless cage, the kiosk compositor, which holds every window
    maximised over its one output. It offers no virtual keyboard or pointer
    (0.1.4, Debian 12), so nothing can be typed or clicked there; it will
    not start without Xwayland, nor as root: under root it runs as nobody,
    as sway does. It runs a program of its own that never ends (cage ends
    with the program it started) and takes the program under test as a
    second client."""

    prefix = "tracklore-cage-"

    def _start(self):
        os.chmod(self.tmp, 0o711)
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        command = [*_own_network(), *_as_nobody(runtime), "cage", "--", "sleep", "infinity"]
        cage = self._spawn("cage", command, environment(
            DISPLAY=None, DBUS_SESSION_BUS_ADDRESS=None, HOME=runtime, XDG_RUNTIME_DIR=runtime,
            WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman"))

        def ready():
            sockets = glob.glob(os.path.join(runtime, "wayland-*[0-9]"))
            return sockets[0] if sockets else None
        display = wait_until(ready, 30, "cage's socket", watch=cage)
        own = os.path.join(self.tmp, "client-runtime")
        os.mkdir(own, 0o700)
        self.env = environment(DISPLAY=None, WAYLAND_DISPLAY=display, XDG_RUNTIME_DIR=own,
                               DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")


# weston's desktop under the window: one plain colour, no panel, so that the
# window is what differs from it; and no animation, so that a screenshot
# shows each window at its size or not at all.
BACKGROUND = (0x20, 0x40, 0x60)
WESTON_INI = f"""\
[core]
idle-time=0
[shell]
background-color=0xff{bytes(BACKGROUND).hex()}
panel-position=none
startup-animation=none
animation=none
close-animation=none
focus-animation=none
"""
OUTPUT = (1024, 768)


class Weston(Session):
    """A headless weston drawing with pixman, in a folder of its own."""

    prefix = "tracklore-weston-"

    def __init__(self, shell="desktop-shell.so"):
        super().__init__()
        self.shell = shell

    def _start(self):
        self.runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime, 0o700)
        with open(os.path.join(self.tmp, "weston.ini"), "w") as f:
            f.write(WESTON_INI)
        self.env = environment(DISPLAY=None, XDG_RUNTIME_DIR=self.runtime,
                               WAYLAND_DISPLAY="wayland-tracklore",
                               # No session bus, and none started for us.
                               DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        weston = self._spawn("weston", [
            "weston", "--backend=headless-backend.so", f"--shell={self.shell}", "--use-pixman",
            "--debug", f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}",
            f"--socket={self.env['WAYLAND_DISPLAY']}",
            f"--config={os.path.join(self.tmp, 'weston.ini')}"], self.env)
        socket = os.path.join(self.runtime, self.env["WAYLAND_DISPLAY"])
        wait_until(lambda: os.path.exists(socket), 30, "weston's socket", watch=weston)

    def screenshot(self):
        """weston's whole output: (width, height, RGB bytes)."""
        folder = tempfile.mkdtemp(dir=self.tmp)
        run(["weston-screenshooter"], 30, cwd=folder, env=self.env, check=True,
            capture_output=True)
        (path,) = glob.glob(os.path.join(folder, "*.png"))
        self.last_screenshot = path
        raw = run(["convert", path, "-depth", "8", "rgb:-"], 30, check=True,
                  capture_output=True).stdout
        return OUTPUT[0], OUTPUT[1], raw


def _char_symbol(char):
    """The keysym name of the key that types `char`."""
    return f"U{ord(char):04X}"


def _read(s, n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise HarnessError("sway closed its IPC socket")
        data += chunk
    return data
