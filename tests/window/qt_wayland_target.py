"""The Qt program on Qt's wayland plugin, under a headless sway: keys and
clicks through a virtual keyboard and pointer (tests/lib/wayland_input),
read back through AT-SPI as on X11.

The window's place on the screen, its size and whether it floats come
from sway's tree; what the program asked of the compositor (its minimum
and maximum size, its decorations) from the requests it sent, which
Wayland's client library writes down when WAYLAND_DEBUG=client is set
(trace_requests).
"""

import functools
import os
import re
import shutil
import subprocess

from harness import HarnessError, run
from qt_target import QtTarget
from target import Option, built, centre
from wayland_session import wayland_messages

_NO_X11_HINTS = ("the size hints and Motif hints are X11's; test_wayland checks what sway "
                 "is told and does instead")
_NO_ICON = ("a Wayland window carries no icon: the compositor takes it from the desktop file "
            "that the window's app id names, which test_wayland checks")

# Qt's wayland plugin keeps at most this many frame buffers for a window
# (QWaylandShmBackingStore), all of the window's size.
_FRAME_POOL = 5


@functools.cache
def _sway_version():
    out = subprocess.run(["sway", "--version"], capture_output=True, text=True).stdout
    match = re.search(r"(\d+)\.(\d+)", out)
    return (int(match.group(1)), int(match.group(2))) if match else (0, 0)


class QtWaylandTarget(QtTarget):
    name = "qt-wayland"
    # One scale: QT_SCALE_FACTOR scales the window the same on either
    # plugin, and the X11 target covers it.
    dpis = (96,)
    desktop = "sway"
    # The X desktops' matrix is the X11 target's.
    matrix_desktops = ()
    # Its own label: it needs sway besides the X session.
    labels = ("wayland",)
    cannot_hold = {
        "test_fixed_size_and_no_maximise_under_openbox": ("skip", _NO_X11_HINTS),
        "test_window_carries_the_programs_own_icon": ("skip", _NO_ICON),
    }
    # The tools this target drives sway with, beside the built input tool.
    tools_needed = ("sway", "wl-copy", "wl-paste", "grim", "setpriv")
    input_tool = None  # tests/lib/wayland_input; set from the suite's options
    options = (Option("--wayland-input", built("dev", "tests/lib/wayland_input"),
                      "the virtual keyboard and pointer of the Wayland target (default: the "
                      "dev preset's)", sets="input_tool"),)

    def __init__(self, session, tools, dpi, artifacts=None):
        super().__init__(session, tools, dpi, artifacts)
        self.trace_requests = False
        self._last_place = None  # sway's place of the window at the last look

    @classmethod
    def missing(cls, config):
        why = super().missing(config)
        if why:
            return why
        if not cls.input_tool or not os.access(cls.input_tool, os.X_OK):
            return (f"the virtual input tool is not built ({cls.input_tool}); install "
                    "libwayland-dev and build the dev preset, or give --wayland-input")
        lacking = [t for t in cls.tools_needed if not shutil.which(t)]
        if lacking:
            return f"no {', '.join(lacking)}: install sway, wl-clipboard and grim"
        return None

    # --- start and end ------------------------------------------------------------------
    def _environment(self):
        env = super()._environment()
        if self.trace_requests:
            env["WAYLAND_DEBUG"] = "client"
        return env

    def _find_window(self):
        """sway's id of the program's window, once it is on screen and laid
        out (see laid_out)."""
        view = self.session.view(self.proc.pid)
        if not view or not view.get("visible"):
            self._last_place = None
            return None
        return view["id"] if self._kept_place(view) else None

    def laid_out(self):
        """Waits until sway has laid the window out anew, after it mapped
        the window or was told to resize it: sway places it, the program
        answers the configure, and sway places it again once the program's
        new frame is in. It is done when the program is at rest and sway's
        node has kept its place since the last look."""
        self._last_place = None
        self.wait(lambda: self._kept_place(self.view()), 10, "sway to lay the window out")

    def _kept_place(self, view):
        self._come_to_rest()
        place = (view["rect"], view["window_rect"], view["geometry"])
        kept = place == self._last_place
        self._last_place = place
        return kept

    def _describe_windows(self):
        try:
            return repr(self.session.view(self.proc.pid))
        except (OSError, HarnessError) as e:
            return f"(sway's tree unreadable: {e})"

    def _activate(self):
        """Alt+F4, which sway binds to closing the focused window as desktops
        do, asks the program to close (xdg_toplevel.close): the window must
        have sway's focus."""
        self.wait(lambda: self.view().get("focused"), 10, "the window to have sway's focus")

    def screenshot(self, path):
        x, y = self._origin()
        w, h = self.layout["window"]["width"], self.layout["window"]["height"]
        run(["grim", "-g", f"{x},{y} {w}x{h}", path], 30, env=self.session.env,
            capture_output=True)

    # --- input -----------------------------------------------------------------------------
    def _origin(self):
        """The client area's top left corner on the output. sway puts a
        surface smaller than the room it gives the window (after its own
        resize, full screen or tiling, which the fixed size stays out of) in
        the room's middle; from 1.10 on, its scene graph, only a floating
        window's, and a tiled one's at the room's top left."""
        view = self.view()
        room, surface = view["window_rect"], view["geometry"]
        left, top = view["rect"]["x"] + room["x"], view["rect"]["y"] + room["y"]
        if _sway_version() >= (1, 10) and view["type"] != "floating_con":
            return left, top
        return (left + (room["width"] - surface["width"]) // 2,
                top + (room["height"] - surface["height"]) // 2)

    def click(self, control, button=1):
        x, y = centre(self.place(control))
        left, top = self._origin()
        self.session.click_at(left + x, top + y, button)

    def press(self, *keys):
        self.session.press(*keys)

    def type_text(self, text):
        # The keymap gets every character of the text before the first key:
        # no key waits for another keymap, as a remapped X key does.
        self.session.type_text(text)

    _clipboard_holder = ("wl-copy", "--foreground", "--type", "text/plain;charset=utf-8")

    def _on_clipboard(self, text):
        return self.session.pasted() == text

    def _wait_for_menu(self):
        # Qt opens its menu as it handles the press, and from then on hands
        # every key to the menu, shown yet or not. Were the menu not open,
        # the "p" would reach Edit1 and the case's check of the field would
        # fail.
        self.settle()

    # --- reading back ------------------------------------------------------------------------
    def settle(self):
        """Waits until the program is at rest, as on X11. Input returns
        only once sway has answered a round trip after every event, so sway
        has sent the program all of them."""
        self._come_to_rest()

    def memory_kb(self):
        """The program's resident memory less the window's frame buffers.
        Qt keeps a pool of up to five buffers of the window's size (865 kB
        each) and takes another whenever it paints while the compositor
        still holds all the others: how many it has depends on how often
        the program paints within one of the compositor's frames, which the
        test's keys, a dozen or more within a millisecond, make far more
        often than any keyboard does. A buffer beyond those five counts."""
        frames = []
        with open(f"/proc/{self.proc.pid}/smaps") as f:
            mapping = ""
            for line in f:
                if re.match(r"[0-9a-f]+-[0-9a-f]+ ", line):
                    fields = line.split(None, 5)  # the sixth, if any, names the mapping
                    mapping = fields[5].strip() if len(fields) > 5 else ""
                elif line.startswith("Rss:") and mapping.startswith("/memfd:wayland-shm"):
                    frames.append(int(line.split()[1]))
        return super().memory_kb() - sum(sorted(frames, reverse=True)[:_FRAME_POOL])

    def view(self):
        """sway's node of the window: its place, size, floating, focus."""
        view = self.session.view(self.proc.pid)
        if view is None:
            raise HarnessError("sway has no window of the program")
        return view

    def requests(self):
        """The requests the program has sent to the compositor so far, as
        "interface.request(arguments)" with object numbers left out; needs
        trace_requests before start()."""
        return self._messages(sent=True)

    def events(self):
        """The events the program has had from the compositor, likewise."""
        return self._messages(sent=False)

    def _messages(self, sent):
        if not self.trace_requests:
            raise AssertionError("the program's messages need trace_requests set before start()")
        self.settle()
        with open(self._log_path, errors="replace") as f:
            return wayland_messages(f.read(), sent)

    def surface_size(self):
        """The size the program last gave its surface, as it told the
        compositor (sway's tree shows only the size the window first had);
        needs trace_requests before start()."""
        geometries = [r for r in self.requests()
                      if r.startswith("xdg_surface.set_window_geometry(")]
        if not geometries:
            raise AssertionError("the program never told the compositor its surface's size")
        _, _, w, h = (int(n) for n in re.findall(r"-?\d+", geometries[-1]))
        return w, h

    def held_states(self):
        """The states the compositor holds the window in, of those a fixed
        window leaves: sway has full screen, and no maximised state."""
        return {"fullscreen"} if self.view()["fullscreen_mode"] else set()

    def take_route_step(self, verb, argument):
        """One step of a desktop's route (desktops.Route), then the window
        laid out anew."""
        if verb == "command":
            self.session.command(f"[pid={self.proc.pid}] {argument}")
        elif verb == "keys":
            self._activate()
            self.press(*argument.split())
        else:
            raise ValueError(f"sway offers no route step {verb!r}")
        self.laid_out()

    def geometry(self):
        self.settle()
        view = self.view()
        return {"width": view["window_rect"]["width"], "height": view["window_rect"]["height"],
                "controls": {c: self.extents(c) for c in self.objects},
                "icon": None, "default_icon": None}


class QtLabwcTarget(QtWaylandTarget):
    """The Qt program under labwc (Debian 13 only), the stacking compositor of
    Raspberry Pi's desktop. labwc has no IPC: the window's states are read
    from the configures it sends the program (WAYLAND_DEBUG, always on
    here), and its place on the output from a screenshot."""

    name = "qt-labwc"
    desktop = "labwc"
    tools_needed = ("labwc", "wl-copy", "wl-paste", "grim")

    def __init__(self, session, tools, dpi, artifacts=None):
        super().__init__(session, tools, dpi, artifacts)
        self.trace_requests = True

    @classmethod
    def missing(cls, config):
        why = super().missing(config)
        if why and not shutil.which("labwc"):
            return "no labwc, which only Debian 13 has (./dev installs it there)"
        return why

    def _find_window(self):
        """Shown: the compositor's first configure answered and a frame committed."""
        sent = wayland_messages(self.log_text())
        acked = next((i for i, r in enumerate(sent) if r.startswith("xdg_surface.ack_configure(")),
                     None)
        return acked is not None and "wl_surface.commit()" in sent[acked + 1:]

    def log_text(self):
        with open(self._log_path, errors="replace") as f:
            return f.read()

    def laid_out(self):
        """Input returns once labwc has handled it and sent its configures;
        the program has answered them once it is at rest."""
        self._come_to_rest()

    def _describe_windows(self):
        return repr([e for e in wayland_messages(self.log_text(), sent=False)
                     if e.startswith("xdg_toplevel.configure(")][-3:])

    def _activate(self):
        """The window has labwc's keyboard focus once a control of it has
        the focus on the accessibility bus."""
        self.wait(lambda: self.focused() is not None, 10, "the window to have labwc's focus")

    def held_states(self):
        """What the last configure holds the window in beyond being the
        active window. WAYLAND_DEBUG prints its list of states by length
        alone (4 bytes a state): a normal window's holds at most "activated";
        a resize asks for a size and no state."""
        configures = [e for e in self.events() if e.startswith("xdg_toplevel.configure(")]
        states = int(re.search(r"array\[(\d+)\]", configures[-1]).group(1)) // 4
        return {f"{states - 1} states beside activated"} if states > 1 else set()

    def labwc_frame(self):
        """labwc's frame of the window on the output, from a screenshot:
        (left, top, right, bottom), all that differs from the desktop's
        colour in its corner."""
        width, height, raw = self.session.screenshot_rgb()
        row_bytes = 3 * width
        background = raw[:3] * width
        rows = [y for y in range(height) if raw[y * row_bytes:(y + 1) * row_bytes] != background]
        if not rows:
            raise HarnessError("no window on labwc's output")
        middle = raw[(rows[0] + rows[-1]) // 2 * row_bytes:][:row_bytes]
        columns = [x for x in range(width) if middle[3 * x:3 * x + 3] != raw[:3]]
        return columns[0], rows[0], columns[-1], rows[-1]

    def _origin(self):
        """The client area's top left corner: the frame's bottom part, with a
        border of the same width at the sides and the bottom."""
        left, _, right, bottom = self.labwc_frame()
        border = (right - left + 1 - self.layout["window"]["width"]) // 2
        return left + border, bottom + 1 - border - self.layout["window"]["height"]

    def take_route_step(self, verb, argument):
        if verb == "keys":
            self._activate()
            self.press(*argument.split())
        elif verb == "menu":
            self._activate()
            self.session.open_window_menu(argument)
        elif verb == "title_double_click":
            self._activate()
            left, top, right, _ = self.labwc_frame()
            _, client_top = self._origin()
            x, y = (left + right) // 2, (top + client_top) // 2
            self.session.double_click_at(x, y)
        else:
            raise ValueError(f"labwc offers no route step {verb!r}")
        self.laid_out()
