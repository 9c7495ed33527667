"""The desktop the window tests run on, and real input into it.

XSession starts a private X server (Xvfb) with a window manager (openbox
for the suite), a D-Bus session bus with the accessibility bus on it, and a
stand-in for the desktop's opener of web addresses that writes down what it
was given. Every process it starts is ended by its pid when it stops.

XInput sends real key and mouse events through XTEST, finds a program's
window by its pid and reads the window's properties (size, hints, icon).

Run as a program, with tests/lib on PYTHONPATH, it holds a session for one
command:
    PYTHONPATH=tests/lib /usr/bin/python3 tests/window/session.py \
        [--no-window-manager] [--no-bus] -- COMMAND...
With --no-bus the session bus points at a socket that does not exist, so a
program starts as it does where no bus runs (Qt then tries none).
"""

import argparse
import hashlib
import os
import signal
import subprocess
import sys
import time

from Xlib import X, XK, Xatom
from Xlib import display as xdisplay
from Xlib.ext import xtest
from Xlib.xobject import drawable

from harness import (MODIFIERS, HarnessError, Session, environment, parse_keys, run,
                     start_xvfb, wait_until)

OPENBOX = ("openbox", "--sm-disable")


class XSession(Session):
    def __init__(self, window_manager=OPENBOX, bus=True, screen=(1280, 1024),
                 close_keys=("alt+F4",), config_files=None, sync_on_root=False,
                 activate_by_title_click=False):
        """`window_manager`: its command, or None for none; a {config} in it
        is the session's config folder. `bus`: True for a bus of its own,
        False for none, or another XSession whose buses it shares (one
        process reads AT-SPI from one bus only). `close_keys`: what closes
        the active window there. `config_files`: {path within the config
        folder: text}, written before the window manager starts.
        `sync_on_root`: the window manager answers _NET_REQUEST_FRAME_EXTENTS
        only for the root window (fluxbox), not for a window it does not
        manage (XInput.wm_sync). `activate_by_title_click`: a window is made
        active by a click on its title bar, as a user does, rather than by
        _NET_ACTIVE_WINDOW: icewm answers that for a Wine window with
        WM_TAKE_FOCUS but keeps the focus on a window of its own."""
        super().__init__()
        self.window_manager = window_manager
        self.bus = bus
        self.screen = screen
        self.close_keys = close_keys
        self.config_files = config_files or {}
        self.sync_on_root = sync_on_root
        self.activate_by_title_click = activate_by_title_click
        self.opened_file = os.path.join(self.tmp, "opened")
        self._extra_pids = []  # started for us by the bus, not our children
        self._joined = None  # this process's own DISPLAY and bus, while it joins

    # --- start and stop -----------------------------------------------------------
    def _start(self):
        env = environment()
        for sub in ("runtime", "config", "bin", "cache"):
            os.mkdir(os.path.join(self.tmp, sub), 0o700)
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=os.path.join(self.tmp, "runtime"),
                   XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                   XDG_CACHE_HOME=os.path.join(self.tmp, "cache"))

        env["DISPLAY"], xvfb = start_xvfb(self.screen, env=env, log=self._log_path("Xvfb"))
        self._procs.append(("Xvfb", xvfb))

        if isinstance(self.bus, XSession):
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.env["DBUS_SESSION_BUS_ADDRESS"]
        elif self.bus:
            self._start_bus(env)
        else:
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.tmp, "no-bus")

        # The desktop's opener of web addresses (Qt runs it, and so does
        # Wine's winebrowser), replaced by one that writes them down.
        opener = os.path.join(self.tmp, "bin", "xdg-open")
        with open(opener, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >>"{self.opened_file}"\n')
        os.chmod(opener, 0o755)
        env["PATH"] = os.path.join(self.tmp, "bin") + os.pathsep + env.get("PATH", "")
        self.env = env

        self.x = XInput(env["DISPLAY"], self.sync_on_root)
        if self.window_manager:
            name = os.path.basename(self.window_manager[0])
            config = env["XDG_CONFIG_HOME"]
            for path, text in self.config_files.items():
                os.makedirs(os.path.dirname(os.path.join(config, path)), exist_ok=True)
                with open(os.path.join(config, path), "w") as f:
                    f.write(text.format(config=config))
            # Its own home too: some write their settings there whatever
            # XDG_CONFIG_HOME says (fluxbox's ~/.fluxbox).
            home = os.path.join(self.tmp, "home")
            os.makedirs(home, exist_ok=True)
            manager = self._spawn(name, [a.format(config=config) for a in self.window_manager],
                                  dict(env, HOME=home))
            wait_until(self.x.window_manager_running, 30, f"{name} to take over the screen",
                       watch=manager)
            # It announces itself before its event loop runs, and a window
            # mapped before then stayed unmapped. It answers once it runs.
            self.x.wm_sync()

    def _start_bus(self, env):
        """A session bus, and on it the accessibility bus, started now (the
        bus activates its launcher) so that it is there when a program looks
        for it at start-up."""
        read_end, write_end = os.pipe()
        self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                    f"--print-address={write_end}"], env, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise HarnessError("the session bus did not start: " + self._log("dbus-daemon"))
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"], 30, env=env, check=True,
            stdout=subprocess.DEVNULL)
        # The launcher is the bus's child, not ours: it is ended by its pid.
        reply = run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                     "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.a11y.Bus"],
                    30, env=env, check=True, capture_output=True, text=True).stdout
        self._extra_pids += [int(w) for w in reply.split() if w.isdigit()]

    def join(self):
        """This process takes the session's display and bus until the session
        stops: libatspi finds its bus once per process, from them."""
        self._joined = {k: os.environ.get(k) for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        os.environ.update({k: self.env[k] for k in self._joined})

    def stop(self):
        for k, v in (self._joined or {}).items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        self._joined = None
        if getattr(self, "x", None):
            self.x.close()
            self.x = None
        for pid in self._extra_pids:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        self._extra_pids = []
        super().stop()

    # --- the stand-in browser -------------------------------------------------------
    def forget_opened(self):
        with open(self.opened_file, "w"):
            pass

    def opened(self):
        """The addresses handed to the desktop's opener since forget_opened()."""
        try:
            with open(self.opened_file) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []


class XInput:
    """Real input through XTEST, and the window's X properties."""

    def __init__(self, name, sync_on_root=False):
        self.d = xdisplay.Display(name)
        self.sync_on_root = sync_on_root
        if not self.d.has_extension("XTEST"):
            raise HarnessError("the X server has no XTEST")
        self.root = self.d.screen().root
        info = self.d.display.info
        first, count = info.min_keycode, info.max_keycode - info.min_keycode + 1
        mapping = self.d.get_keyboard_mapping(first, count)
        self._keys = {}  # keysym -> (keycode, needs shift)
        self._spare = []  # keycodes with no keysym, for characters the map lacks
        for offset, syms in enumerate(mapping):
            code = first + offset
            if not any(syms):
                self._spare.append(code)
            for level, sym in enumerate(syms[:2]):
                if sym and (sym not in self._keys or (not level and self._keys[sym][1])):
                    self._keys[sym] = (code, level == 1)
        self._spare_used = 0
        self._sync_window = None
        # The compose key, which input methods start a sequence with.
        self.reserve("Multi_key")

    def close(self):
        self.d.close()

    def atom(self, name):
        return self.d.intern_atom(name)

    # --- keys -------------------------------------------------------------------------
    @staticmethod
    def keysym(name):
        sym = XK.string_to_keysym(name)
        if not sym:
            raise ValueError(f"no such key: {name!r}")
        return sym

    @staticmethod
    def char_keysym(char):
        code = ord(char)
        if 0x20 <= code <= 0x7E:
            return code  # Latin-1 keysyms are the characters themselves
        return 0x01000000 + code

    def _fake(self, kind, detail):
        xtest.fake_input(self.d, kind, detail)

    def key_code(self, sym):
        """(keycode, needs shift, was remapped) for a keysym; one the keyboard
        map lacks goes onto a spare keycode."""
        if sym in self._keys:
            return (*self._keys[sym], False)
        if not self._spare:
            raise HarnessError("no spare keycode for a character the keyboard map lacks")
        code = self._spare[self._spare_used % len(self._spare)]
        self._spare_used += 1
        self.d.change_keyboard_mapping(code, [(sym, sym)])
        self.d.sync()
        return code, False, True

    def press(self, *names):
        """Presses keys named as "Return", "ctrl+a", "shift+Tab", "alt+F4"."""
        for key in parse_keys(names):
            held = [self._keys[self.keysym(MODIFIERS[m].keysym)][0] for m in key.modifiers]
            sym = XK.string_to_keysym(key.key) or \
                (self.char_keysym(key.key) if len(key.key) == 1 else 0)
            if not sym:
                raise ValueError(f"no such key: {key.key!r}")
            code, shift, _ = self.key_code(sym)
            if shift and not key.held("shift"):
                held.append(self._keys[self.keysym(MODIFIERS["shift"].keysym)][0])
            self._chord(held, code)
        self.d.sync()

    def _chord(self, held, code):
        for m in held:
            self._fake(X.KeyPress, m)
        self._fake(X.KeyPress, code)
        self._fake(X.KeyRelease, code)
        for m in reversed(held):
            self._fake(X.KeyRelease, m)

    def type_char(self, char, after_remapping=None):
        """Types one character; returns True if it needed a keycode of its own,
        which the program must have taken up before the next remapping.
        after_remapping, if given, runs between the remapping and the key:
        it waits until the program has read the new keyboard map."""
        code, shift, remapped = self.key_code(self.char_keysym(char))
        if remapped and after_remapping:
            after_remapping()
        self._chord([self._keys[self.keysym("Shift_L")][0]] if shift else [], code)
        self.d.sync()
        return remapped

    def reserve(self, name):
        """Maps a key the keyboard map lacks (Multi_key) for good, onto a
        spare keycode: done before a program starts, the program reads it
        with the rest of the map."""
        sym = self.keysym(name)
        if sym not in self._keys:
            code = self._spare.pop()
            self.d.change_keyboard_mapping(code, [(sym, sym)])
            self.d.sync()
            self._keys[sym] = (code, False)

    # --- the pointer --------------------------------------------------------------------
    def click(self, window, x, y, button=1):
        """Clicks at (x, y) within the window's client area."""
        self.click_root(*self.to_root(window, x, y), button)

    def click_root(self, rx, ry, button=1):
        xtest.fake_input(self.d, X.MotionNotify, x=rx, y=ry)
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()
        self.wm_sync()

    def wm_sync(self, seconds=30):
        """Returns once the window manager has handled every event before
        this call. openbox holds each click on a window until it has
        focused and raised it, and only then lets the program have it, while
        keys sent after the click go straight to the program: without this,
        a key could overtake the click before it. The window manager answers
        _NET_REQUEST_FRAME_EXTENTS by setting _NET_FRAME_EXTENTS, in the
        order of its events."""
        if not self.window_manager_running():
            return
        from Xlib.protocol import event
        if self._sync_window is None:
            if self.sync_on_root:
                self.root.change_attributes(event_mask=X.PropertyChangeMask)
                self._sync_window = self.root
            else:
                self._sync_window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                                            event_mask=X.PropertyChangeMask)
        extents = self.atom("_NET_FRAME_EXTENTS")
        self._sync_window.delete_property(extents)
        message = event.ClientMessage(window=self._sync_window,
                                      client_type=self.atom("_NET_REQUEST_FRAME_EXTENTS"),
                                      data=(32, [0, 0, 0, 0, 0]))
        asked = [None]

        def answered():
            # Asked again each second: one sent while the window manager is
            # still starting up is lost.
            if asked[0] is None or time.monotonic() - asked[0] >= 1.0:
                self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                                     X.SubstructureNotifyMask)
                self.d.sync()
                asked[0] = time.monotonic()
            return self._sync_window.get_full_property(extents, X.AnyPropertyType)
        wait_until(answered, seconds, "the window manager to catch up", interval=0.005)

    def title_bar(self, window):
        """The middle of the window's title bar, in root coordinates: above
        the client area by half the frame's top; None without one."""
        w = self.d.create_resource_object("window", window)
        prop = w.get_full_property(self.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        top = prop.value[2] if prop and len(prop.value) == 4 else 0
        if top < 4:
            return None
        x, y = self.to_root(window, 0, 0)
        return x + w.get_geometry().width // 2, y - top // 2

    def to_root(self, window, x, y):
        where = self.root.translate_coords(self.d.create_resource_object("window", window), x, y)
        return where.x, where.y

    # --- windows ------------------------------------------------------------------------
    def window_manager_running(self):
        prop = self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW)
        return bool(prop and prop.value and prop.value[0])

    def _walk(self, window):
        try:
            children = window.query_tree().children
        except Exception:  # a window that went away while we looked
            return
        for child in children:
            yield child
            yield from self._walk(child)

    def window_name(self, window):
        w = self.d.create_resource_object("window", window) if isinstance(window, int) else window
        prop = w.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        if prop and prop.value:
            value = prop.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else value
        name = w.get_wm_name()
        return name.decode("latin-1") if isinstance(name, bytes) else name

    def find_window(self, pid, name):
        """The viewable window of process `pid` titled `name`, or None."""
        for w in self._walk(self.root):
            try:
                prop = w.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
                if not prop or not prop.value or prop.value[0] != pid:
                    continue
                if self.window_name(w) != name:
                    continue
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                return w.id
            except Exception:
                continue
        return None

    def viewable_windows(self, pid, popup=False):
        """Ids of the viewable windows of process `pid`; with popup, only
        those the window manager does not manage (menus, tooltips)."""
        found = []
        for w in self._walk(self.root):
            try:
                prop = w.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
                if not prop or not prop.value or prop.value[0] != pid:
                    continue
                attributes = w.get_attributes()
                if attributes.map_state == X.IsViewable and \
                        (not popup or attributes.override_redirect):
                    found.append(w.id)
            except Exception:
                continue
        return found

    def describe_windows(self, pid):
        """The windows of process `pid`, for failure reports."""
        found = []
        for w in self._walk(self.root):
            try:
                prop = w.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
                if prop and prop.value and prop.value[0] == pid:
                    a = w.get_attributes()
                    found.append(f"{w.id:#x} {self.window_name(w)!r} map_state={a.map_state}"
                                 f"{' override-redirect' if a.override_redirect else ''}")
            except Exception:
                continue
        return found

    def active_window(self):
        """The window the window manager has made active."""
        prop = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return prop.value[0] if prop and prop.value else None

    def has_keyboard(self, window):
        """Whether the X keyboard focus is on the top-level window or inside
        it: a window manager can name a window active before it has moved
        the focus there."""
        focus = self.d.get_input_focus().focus
        while isinstance(focus, drawable.Window) and focus.id != self.root.id:
            if focus.id == window:
                return True
            focus = focus.query_tree().parent
        return False

    def geometry(self, window):
        """What the window manager and a user see of a top-level window."""
        w = self.d.create_resource_object("window", window)
        g = w.get_geometry()
        hints = w.get_wm_normal_hints()
        motif = w.get_full_property(self.atom("_MOTIF_WM_HINTS"), X.AnyPropertyType)
        actions = w.get_full_property(self.atom("_NET_WM_ALLOWED_ACTIONS"), Xatom.ATOM)
        icon = w.get_full_property(self.atom("_NET_WM_ICON"), Xatom.CARDINAL)
        flags, functions, decorations = (list(motif.value[:3]) if motif else [0, 0, 0])
        return {
            "width": g.width, "height": g.height,
            "min_size": (hints.min_width, hints.min_height) if hints else None,
            "max_size": (hints.max_width, hints.max_height) if hints else None,
            # Motif hints: functions (bit 0x10 maximise) and decorations (bit
            # 0x40 the maximise button), each valid when its flag is set.
            "motif_maximize_function": bool(flags & 1 and functions & 0x10) if motif else None,
            "motif_maximize_button": bool(flags & 2 and decorations & 0x40) if motif else None,
            "allowed_actions": sorted(self.d.get_atom_name(a) for a in actions.value)
            if actions else [],
            # A digest of the icon's pixels, None for no icon.
            "icon": hashlib.sha256(icon.value.tobytes()).hexdigest()
            if icon and len(icon.value) > 2 else None,
        }

    def activate(self, window):
        """Asks the window manager to activate the window, as a taskbar would."""
        from Xlib.protocol import event
        w = self.d.create_resource_object("window", window)
        message = event.ClientMessage(window=w, client_type=self.atom("_NET_ACTIVE_WINDOW"),
                                      data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.d.sync()


def main():
    parser = argparse.ArgumentParser(description="Runs a command in a private X session.")
    parser.add_argument("--no-window-manager", action="store_true")
    parser.add_argument("--no-bus", action="store_true")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    session = XSession(window_manager=None if args.no_window_manager else OPENBOX,
                       bus=not args.no_bus).start()
    try:
        return subprocess.run(args.command, env=session.env).returncode
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
