"""The Qt window's title bar where the compositor leaves it to the program,
as GNOME's mutter does: under weston 10, headless, on Qt's wayland plugin.

weston offers no virtual keyboard or pointer, so nothing can be clicked
there; the title bar is read instead from what the program sends the
compositor (WAYLAND_DEBUG prints every request) and from its drawing, in a
screenshot of weston's output (weston-screenshooter, with weston's --debug).
The title bar must offer the system menu, minimise and close, and no
maximise, and the compositor must be told that the window as a whole is of
a fixed size.
"""

import re
import os
import shutil
from collections import Counter

import pytest

from harness import Process, wait_until
from qt_target import QtTarget
from wayland_session import BACKGROUND, CageSession, Weston, wayland_messages

class Program:
    """The Qt program in weston, printing the Wayland requests it sends."""

    def __init__(self, weston):
        env = dict(weston.env, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1")
        self.proc = Process([QtTarget.program], name="the program",
                            log=os.path.join(weston.tmp, "program.log"), env=env)
        # Shown: the compositor's first configure answered and a frame committed.
        wait_until(self._shown, 30, "the program's first frame", watch=self.proc)

    def _shown(self):
        sent = self.sent()
        acked = next((i for i, r in enumerate(sent) if r.startswith("xdg_surface.ack_configure(")),
                     None)
        return acked is not None and "wl_surface.commit()" in sent[acked + 1:]

    def log(self):
        return self.proc.output(limit=None)

    def sent(self):
        """Every request the program has sent, as wayland_messages gives them."""
        if self.proc.poll() is not None:
            raise AssertionError(f"the program ended ({self.proc.returncode}):\n{self.log()}")
        return wayland_messages(self.log())

    def requests(self, name):
        """The arguments of every request `name` (e.g. "xdg_toplevel.set_min_size")."""
        return [r[len(name) + 1:-1] for r in self.sent() if r.startswith(name + "(")]

    def stop(self):
        self.proc.end()


def _size(arguments):
    return tuple(int(a) for a in arguments.split(", ")[-2:])


def _dark_runs(columns):
    """Runs of columns holding a mark, told apart by gaps of 2 or more."""
    runs, gap = [], 2
    for x, marked in columns:
        if marked and gap >= 2:
            runs.append([x, x])
        elif marked:
            runs[-1][1] = x
        gap = 0 if marked else gap + 1
    return runs


def _skip_unless_ready():
    missing = [t for t in ("weston", "weston-screenshooter", "convert") if not shutil.which(t)]
    if missing:
        pytest.skip(f"{', '.join(missing)} not installed (./dev test installs them)")
    if not QtTarget.program or not os.access(QtTarget.program, os.X_OK):
        pytest.skip(f"the Qt program is not built ({QtTarget.program})")


@pytest.fixture(scope="module")
def weston():
    _skip_unless_ready()
    w = Weston().start()
    yield w
    w.stop()


def _kiosk_weston():
    """weston's kiosk shell, which makes every window full screen and puts
    it back there when it asks to leave."""
    return Weston(shell="kiosk-shell.so")


def _cage():
    if not shutil.which("cage"):
        pytest.skip("cage not installed (./dev test installs it)")
    return CageSession()


# Kiosk compositors, each with the state it holds every window in.
KIOSKS = [pytest.param((_kiosk_weston, "fullscreen"), id="weston-kiosk"),
          pytest.param((_cage, "maximized"), id="cage")]


@pytest.fixture
def kiosk(request):
    _skip_unless_ready()
    make, state = request.param
    w = make().start()
    yield w, state
    w.stop()


@pytest.fixture
def program(weston):
    p = Program(weston)
    yield p
    p.stop()


def test_weston_compositor_is_told_the_whole_window_is_fixed_and_never_to_maximise(program,
                                                                                   tools):
    """The size the compositor enforces is the window's own: Qt's own title
    bar makes the window 507 x 475 while the compositor is told 501 x 442."""
    client = tools.layout(96)["window"]
    minimum = [_size(a) for a in program.requests("xdg_toplevel.set_min_size")]
    maximum = [_size(a) for a in program.requests("xdg_toplevel.set_max_size")]
    geometry = [_size(a) for a in program.requests("xdg_surface.set_window_geometry")]
    assert minimum and maximum and geometry, program.proc.output(3000)
    assert minimum[-1] == maximum[-1] == geometry[-1], \
        "the fixed size the compositor is told is the window's"
    assert geometry[-1][0] == client["width"], "no frame at the sides of the form"
    assert geometry[-1][1] > client["height"], "a title bar above the form"
    asked = program.requests("xdg_toplevel.set_maximized") + \
        program.requests("xdg_toplevel.set_fullscreen")
    assert not asked, "the program asked to be maximised or full screen"


def test_weston_title_bar_shows_minimise_and_close_and_no_maximise(weston, program, tools,
                                                                  request):
    """Read from the drawing: the window is what differs from the desktop,
    the title bar is what stands above the form's client area, and each
    button is a mark to the right of the centred caption."""
    client_height = tools.layout(96)["window"]["height"]

    def window_drawn():
        width, height, raw = weston.screenshot()
        pixel = lambda x, y: tuple(raw[3 * (y * width + x):3 * (y * width + x) + 3])
        # The window, smaller than the output, cannot cover two opposite corners.
        if BACKGROUND not in (pixel(0, 0), pixel(width - 1, height - 1)):
            return None  # the desktop is not drawn yet
        desktop_row = bytes(BACKGROUND) * width
        rows = [y for y in range(height)
                if raw[3 * y * width:3 * (y + 1) * width] != desktop_row]
        if not rows or rows[-1] - rows[0] + 1 <= client_height:
            return None  # not the whole window yet
        top, bottom = rows[0], rows[-1]
        middle = (top + bottom) // 2
        drawn = [x for x in range(width) if pixel(x, middle) != BACKGROUND]
        return pixel, drawn[0], drawn[-1], top, bottom

    pixel, left, right, top, bottom = wait_until(window_drawn, 30, "the window in a screenshot")
    bar = range(top, bottom + 1 - client_height)
    face = Counter(pixel(x, y) for y in bar for x in range(left, right + 1)).most_common(1)[0][0]
    # Marks: pixels well darker than the bar's face, away from its edges.
    columns = [(x, any(sum(face) - sum(pixel(x, y)) > 90 for y in bar[2:-2]))
               for x in range(left + (right - left) * 3 // 5, right + 1)]
    buttons = _dark_runs(columns)
    folder = request.config.getoption("--artifacts")
    if len(buttons) != 2 and folder:
        os.makedirs(folder, exist_ok=True)
        shutil.copy(weston.last_screenshot, os.path.join(folder, "weston_title_bar.png"))
    assert len(buttons) == 2, f"buttons right of the caption at columns {buttons}"


@pytest.mark.parametrize("kiosk", KIOSKS, indirect=True)
def test_kiosk_state_the_compositor_insists_on_is_asked_away_once(kiosk):
    """A full-screen or maximised configure is answered by leaving the state
    (unset_fullscreen, unset_maximized); a compositor that configures it so
    again keeps the window there, drawn at its fixed size (the compositor
    centres it, or puts it in the corner), and is not asked again: asking at
    every configure would make the two trade configures as fast as they can
    for as long as the program runs. Neither kiosk offers input a client can
    drive, nor a way to close the window: the suite ends the program."""
    kiosk, state = kiosk
    program = Program(kiosk)
    try:
        # A frame drawn once the window was asked to leave and configured again.
        wait_until(lambda: re.search(rf"unset_{state}\(\).*xdg_toplevel[@#]\d+\.configure\("
                                     r".*ack_configure\(.*wl_surface[@#]\d+\.attach\(",
                                     program.log(), re.S), 30, f"a frame held {state}")
        left = program.requests(f"xdg_toplevel.unset_{state}")
        assert len(left) == 1, f"asked to leave {state} {len(left)} times"
        minimum = [_size(a) for a in program.requests("xdg_toplevel.set_min_size")]
        geometry = [_size(a) for a in program.requests("xdg_surface.set_window_geometry")]
        assert geometry and geometry[-1] == minimum[-1], "the window keeps its fixed size"
    finally:
        program.stop()
