"""A Wayland desktop for the window suite, and real input into it.

SwaySession starts a headless sway (no X server behind it: Xwayland is
off) and holds two input devices on its seat for the whole session:
    a virtual keyboard (a wtype that only waits): with a keyboard on the
        seat all along, the focused window keeps its keyboard focus between
        the wtype calls that send the keys; without one, the seat has no
        keyboard between calls, and the first key of a call is often lost;
    a virtual pointer (tests/lib/wayland_pointer), which moves and clicks.
sway refuses to run as root. Under root it runs as nobody, in a runtime
folder of that user's; the programs under test keep running as the suite's
user, and reach it through the socket's full path.

It shares the X session's session bus, accessibility bus and stand-in
browser: this process reads every window over AT-SPI, and libatspi finds
its bus once per process.
"""

import glob
import json
import os
import select
import shutil
import socket
import struct
import subprocess
import tempfile

from session import SessionError, die_with_parent, wait_until

NOBODY = 65534

# sway's configuration: no X server, one output of a fixed size, Alt+F4
# closes the focused window as desktops bind it, and no key repeat (a
# press left waiting on a busy machine would otherwise type twice).
CONFIG = """\
xwayland disable
output * resolution {width}x{height} position 0 0
input type:keyboard repeat_rate 0
bindsym Mod1+F4 kill
"""

# Modifier names as key names take them ("ctrl+a"), in wtype's spelling.
_MODIFIERS = {"ctrl": "ctrl", "control": "ctrl", "shift": "shift", "alt": "alt",
              "super": "logo"}
# wtype's keymap gives each key one symbol, whatever the modifiers; where a
# real keyboard's key gives another symbol with Shift, that one is sent, as
# the keyboard would: Shift+Tab is ISO_Left_Tab, which Qt reads as Backtab.
_SHIFTED = {"Tab": "ISO_Left_Tab"}


class SwaySession:
    def __init__(self, x_session, pointer_tool, screen=(1280, 1024)):
        self.x_session = x_session
        self.pointer_tool = pointer_tool
        self.screen = screen
        self.tmp = tempfile.mkdtemp(prefix="tracklore-sway-")
        self.x = None  # no X server: input goes through self.press, self.click_at
        self.env = {}
        self._procs = []  # (name, Popen), ended newest first
        self._pointer = None

    # --- start and stop -----------------------------------------------------------
    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        as_root = os.geteuid() == 0
        # sway's own folder, its user's alone; the folders above it must
        # let that user through.
        os.chmod(self.tmp, 0o711)
        sway_dir = os.path.join(self.tmp, "sway")
        os.mkdir(sway_dir, 0o700)
        config = os.path.join(sway_dir, "config")
        with open(config, "w") as f:
            f.write(CONFIG.format(width=self.screen[0], height=self.screen[1]))
        if as_root:
            os.chown(config, NOBODY, NOBODY)
            os.chown(sway_dir, NOBODY, NOBODY)
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)

        base = {k: v for k, v in self.x_session.env.items() if k != "DISPLAY"}
        sway_env = {k: v for k, v in base.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        sway_env.update(HOME=sway_dir, XDG_RUNTIME_DIR=sway_dir, WLR_BACKENDS="headless",
                        WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        drop = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] \
            if as_root else []
        sway = self._spawn("sway", [*drop, "sway", "--config", config], sway_env)

        def ready():
            if sway.poll() is not None:
                raise SessionError(f"sway ended ({sway.returncode}): {self._log('sway')}")
            sockets = glob.glob(os.path.join(sway_dir, "wayland-*[0-9]"))
            ipc = glob.glob(os.path.join(sway_dir, "sway-ipc.*.sock"))
            return (sockets[0], ipc[0]) if sockets and ipc else None
        display, self.ipc_path = wait_until(ready, 30, "sway's sockets")
        wait_until(lambda: self.ipc(3), 30, "sway to answer on its socket")  # GET_OUTPUTS

        self.env = dict(base, WAYLAND_DISPLAY=display, XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="wayland")
        # wtype's "-s" waits before what follows, here nothing: it holds
        # its keyboard on the seat for as long as it waits.
        self._spawn("keyboard", ["wtype", "-s", "100000000"], self.env)
        wait_until(lambda: self._seat_has("keyboard"), 30, "the virtual keyboard on the seat")
        self._pointer = self._spawn("pointer", [self.pointer_tool, *map(str, self.screen)],
                                    self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    text=True)
        self._answer("the virtual pointer", "ready")

    def _seat_has(self, kind):
        seats = self.ipc(101)  # GET_SEATS
        return any(d.get("type") == kind for s in seats for d in s.get("devices", []))

    def _spawn(self, name, argv, env, **kw):
        log = open(os.path.join(self.tmp, name + ".log"), "wb")
        kw.setdefault("stdin", subprocess.DEVNULL)
        kw.setdefault("stdout", log)
        proc = subprocess.Popen(argv, env=env, stderr=log, preexec_fn=die_with_parent, **kw)
        log.close()
        self._procs.append((name, proc))
        return proc

    def _log(self, name):
        try:
            with open(os.path.join(self.tmp, name + ".log"), errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def stop(self):
        if self._pointer and self._pointer.poll() is None:
            self._pointer.stdin.close()
        for _, proc in reversed(self._procs):
            if proc.poll() is None:
                proc.terminate()
        for _, proc in reversed(self._procs):
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self._procs = []
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- the stand-in browser, the X session's -------------------------------------
    def forget_opened(self):
        self.x_session.forget_opened()

    def opened(self):
        return self.x_session.opened()

    # --- sway's IPC -------------------------------------------------------------------
    def ipc(self, kind, payload=""):
        """One request over sway's IPC socket (i3's protocol); its answer."""
        body = payload.encode()
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(30)
            s.connect(self.ipc_path)
            s.sendall(b"i3-ipc" + struct.pack("=II", len(body), kind) + body)
            head = _read(s, 14)
            length, _ = struct.unpack("=II", head[6:])
            return json.loads(_read(s, length))

    def command(self, text):
        """A sway command, as swaymsg sends it; fails unless sway did it."""
        for result in self.ipc(0, text):
            if not result.get("success"):
                raise SessionError(f"sway refused {text!r}: {result.get('error')}")

    def view(self, pid):
        """sway's node of the window of process `pid`, or None."""
        def walk(node):
            yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from walk(child)
        return next((n for n in walk(self.ipc(4)) if n.get("pid") == pid), None)  # GET_TREE

    # --- input ------------------------------------------------------------------------
    def press(self, *names):
        """Presses keys named as "Return", "ctrl+a", "shift+Tab", "alt+F4",
        in one wtype call; it returns once sway has handled every key."""
        argv = ["wtype"]
        for name in names:
            *mods, key = name.split("+") if len(name) > 1 else [name]
            mods = [_MODIFIERS[m.lower()] for m in mods]
            if "shift" in mods:
                key = _SHIFTED.get(key, key)
            for m in mods:
                argv += ["-M", m]
            argv += ["-k", key]
            for m in reversed(mods):
                argv += ["-m", m]
        self._wtype(argv)

    def type_text(self, text):
        self._wtype(["wtype", "--", text])

    def _wtype(self, argv):
        done = subprocess.run(argv, env=self.env, capture_output=True, timeout=60)
        if done.returncode != 0 or done.stderr:
            raise SessionError(f"{argv!r} failed ({done.returncode}): "
                               f"{done.stderr.decode(errors='replace')}")

    def click_at(self, x, y, button=1):
        """Clicks at (x, y) of the output."""
        for line in (f"move {x} {y}", f"press {button}", f"release {button}"):
            self._pointer.stdin.write(line + "\n")
            self._pointer.stdin.flush()
            self._answer(line, "ok")

    def _answer(self, what, expected):
        # It answers one line per command, so nothing waits in the pipe's
        # buffer when select looks.
        if not select.select([self._pointer.stdout], [], [], 30)[0]:
            raise SessionError(f"the virtual pointer did not answer {what!r} in 30 s")
        line = self._pointer.stdout.readline().strip()
        if line != expected:
            raise SessionError(f"the virtual pointer did not take {what!r} ({line!r}): "
                               f"{self._log('pointer')}")


def _read(s, n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise SessionError("sway closed its IPC socket")
        data += chunk
    return data
