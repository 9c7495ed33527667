"""The Qt program as a Target: keys through XTEST, read back through AT-SPI.

The program runs with its accessibility bridge on, so the suite reads the
field, the result area, the focus and the screen-reader texts over AT-SPI,
as a screen reader would, without touching the window.
"""

import os
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from desktops import X_DESKTOPS  # noqa: E402
from harness import Process, Timeout  # noqa: E402
from target import DesktopTarget, Option, built  # noqa: E402

def _walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from _walk(child)


def _task_ticks_and_states(pid):
    """Processor ticks used and the states of all threads of a process."""
    ticks, states = 0, []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        states.append(fields[0])
        ticks += int(fields[11]) + int(fields[12])
    return ticks, states


def _write_whole(path, text):
    with open(path + ".new", "w") as f:
        f.write(text)
    os.replace(path + ".new", path)


def _qt6ct_roles(colours):
    """A qt6ct palette's colours, in QPalette's order of roles (WindowText,
    Button, Light, Midlight, Dark, Mid, Text, BrightText, ButtonText, Base,
    Window, Shadow, Highlight, HighlightedText, Link, LinkVisited,
    AlternateBase, NoRole, ToolTipBase, ToolTipText, PlaceholderText)."""
    face, text, link, highlight = (colours.face, colours.text, colours.link,
                                   colours.highlight)
    roles = [text, face, face, face, text, text, text, text, text, face,
             face, text, highlight, face, link, highlight,
             face, face, face, text, text]
    return ["#ff%02x%02x%02x" % rgb for rgb in roles]


class QtTarget(DesktopTarget):
    name = "qt"
    build = "qt"
    # Qt scales the whole window by QT_SCALE_FACTOR; 2 is the factor a
    # desktop at 192 dpi sets. Fractional factors are left to the Windows
    # program, whose own layout code does the rounding.
    dpis = (96, 192)
    # The X desktops of the desktop matrix (test_desktops.py), at 96 dpi.
    matrix_desktops = X_DESKTOPS
    # Qt's D-Bus bridge writes text as UTF-8, and QString::toUtf8 turns half
    # a surrogate pair into "?".
    lone_surrogate = "?"
    # Quick enough for every run, and long enough that a few bytes kept for
    # each key show above the noise of the heap.
    soak_keys = 10_000

    program = None  # the built program; set from the suite's options
    launcher = ()  # a command the program runs under (valgrind)
    options = (Option("--qt-program", built("dev", "ui/qt/tracklore"),
                      "the Qt program (default: the dev preset's)", sets="program"),)

    def __init__(self, session, tools, dpi, artifacts=None):
        super().__init__(session, tools, dpi, artifacts)
        self.app = None
        self.objects = {}
        self._colours_env = {}

    @classmethod
    def missing(cls, config):
        if not cls.program or not os.access(cls.program, os.X_OK):
            return (f"the Qt program is not built ({cls.program}); build the dev preset "
                    "or give --qt-program")
        return None

    # --- start and end ------------------------------------------------------------------
    def start(self):
        # Each read over the accessibility bus gives up after a time-out of
        # libatspi's own (800 ms, 15 s while a program starts), which a
        # program under valgrind on a loaded machine can take to answer.
        Atspi.set_timeout(round(1000 * self.limit(0.8)), round(1000 * self.limit(15)))
        env = self._environment()
        self._log_path = os.path.join(self.session.tmp, f"qt-{time.monotonic_ns()}.log")
        self.proc = Process([*self.launcher, self.program], name="the program",
                            log=self._log_path, env=env)
        self.window = self._wait(self._find_window, "its window")
        self.app = self._wait(self._find_app, "its accessible objects")
        self.objects = self._wait(self._find_controls, "its controls on the accessibility bus")
        # The window manager activates a new window; the program then puts
        # the focus on its first control, and only then do keys land.
        self._wait(lambda: self.focused() is not None, "the focus in the window")
        self.settle()
        return self

    def use_colours(self, colours):
        """Through qt6ct's platform theme, as a desktop without Qt's own
        settings gives a palette: its palette file, from a configuration
        folder of this start's own, with Fusion, the style Qt takes here.
        Given again while the program runs, the files are replaced, which
        qt6ct watches for: the palette changes under the running window."""
        if not self._colours_env:
            folder = os.path.join(self.session.tmp, f"qt6ct-{time.monotonic_ns()}")
            os.makedirs(os.path.join(folder, "qt6ct"))
            self._colours_env = {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": folder}
        settings = os.path.join(self._colours_env["XDG_CONFIG_HOME"], "qt6ct")
        # A new name each time, each file written whole and renamed into
        # place: qt6ct rereads its settings when its folder changes.
        palette = os.path.join(settings, f"palette-{time.monotonic_ns()}.conf")
        roles = ", ".join(_qt6ct_roles(colours))
        _write_whole(palette, "[ColorScheme]\n" + "".join(
            f"{group}_colors={roles}\n" for group in ("active", "disabled", "inactive")))
        _write_whole(os.path.join(settings, "qt6ct.conf"),
                     f"[Appearance]\ncustom_palette=true\ncolor_scheme_path={palette}\n"
                     "style=Fusion\n")

    def _environment(self):
        env = dict(self.session.env, **self._colours_env)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        if self.dpi != 96:
            env["QT_SCALE_FACTOR"] = format(self.dpi / 96, "g")
        return env

    def _find_window(self):
        return self.x.find_window(self.proc.pid, self.layout["window"]["caption"])

    def _wait(self, condition, what):
        try:
            return self.wait(condition, self.start_timeout, what, watch=self.proc)
        except Timeout as e:
            raise Timeout(f"{e}; the program's windows: "
                          f"{self._describe_windows()}\n{self.log()}") from None

    def _describe_windows(self):
        return self.x.describe_windows(self.proc.pid)

    def _find_app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.proc.pid:
                    # Every read asks the program; nothing is taken from a cache
                    # that events we do not listen to would keep up to date.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except GLib.Error:
                continue
        return None

    def _find_controls(self):
        wanted = {c["accessible"]["name"]: name
                  for name, c in self.layout["controls"].items() if "accessible" in c}
        found = {}
        caption = self.layout["window"]["caption"]
        self.frame = next((self.app.get_child_at_index(i)
                           for i in range(self.app.get_child_count())
                           if self.app.get_child_at_index(i).get_name() == caption), None)
        for node in _walk(self.app):
            control = wanted.get(node.get_name())
            if control and control not in found:
                found[control] = node
        return found if len(found) == len(wanted) else None

    # --- input -----------------------------------------------------------------------------
    def type_text(self, text):
        for char in text:
            before = None
            # A character the keyboard map lacks goes onto a spare keycode: the
            # program must have read the new map before the key (Qt reads it
            # when told of the change), and have taken the character before
            # that keycode changes again.
            def remapped():
                nonlocal before
                self.settle()
                before = self._focused_text()
            if self.x.type_char(char, after_remapping=remapped):
                self._arrived(before, char)

    def _menu_open(self):
        """Whether a popup window of the program is up."""
        return any(w != self.window for w in self.x.viewable_windows(self.proc.pid, popup=True))

    # --- reading back ------------------------------------------------------------------------
    def settle(self):
        """Waits until no thread of the program is running and it has used no
        processor time for 50 ms: the X server has already handed it every
        event sent (XInput syncs after each), so then it has handled them."""
        self.x.d.sync()
        self._come_to_rest()

    def _come_to_rest(self):
        pid = self.proc.pid
        last = []

        def at_rest():
            try:
                ticks, states = _task_ticks_and_states(pid)
            except FileNotFoundError:
                return True  # it has ended; a read then fails by itself
            now = (ticks, all(s in "SDIt" for s in states))
            if now[1] and [now] == last:
                return True
            last[:] = [now]
            return False
        self.wait(at_rest, 30, "the program to come to rest", interval=0.05)

    def _text(self, control):
        return Atspi.Text.get_text(self.objects[control], 0, -1)

    def focused(self):
        for control, node in self.objects.items():
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                return control
        return None

    def accessible(self):
        self.settle()
        return {control: (node.get_name(), node.get_description())
                for control, node in self.objects.items()}

    def accessible_roles(self):
        """Control name -> the role AT-SPI gives its accessible object."""
        self.settle()
        return {control: node.get_role_name() for control, node in self.objects.items()}

    def do_accessible_action(self, control):
        """Runs a control's first action, as a screen reader does when the
        user follows or presses it."""
        node = self.objects[control]
        if node.get_n_actions() < 1:
            raise AssertionError(f"{control} offers a screen reader no action")
        node.do_action(0)

    def extents(self, control):
        """A control's rectangle within the client area, as AT-SPI gives it.
        Qt 6.4's bridge gives places in Qt's own pixels, which QT_SCALE_FACTOR
        scales to the screen's: they are scaled back here."""
        e = self.objects[control].get_extents(Atspi.CoordType.SCREEN)
        w = self.frame.get_extents(Atspi.CoordType.SCREEN)
        f = self.dpi / 96
        return {"left": round((e.x - w.x) * f), "top": round((e.y - w.y) * f),
                "width": round(e.width * f), "height": round(e.height * f)}

    def geometry(self):
        self.settle()
        g = self.x.geometry(self.window)
        g["controls"] = {c: self.extents(c) for c in self.objects}
        g["default_icon"] = None  # a Qt window without an icon of its own has none
        return g
