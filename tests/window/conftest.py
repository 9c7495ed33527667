"""Session fixtures and options of the window suite.

One private desktop (Xvfb, openbox, a session bus with the accessibility
bus, the stand-in browser) serves the whole run, with a headless sway on
the same buses for the programs on Wayland; every case gets a program
started afresh in one of them. Each program is a Target class; a test that takes the
`target` or `window` fixture runs once per program and dpi, and its id
holds both ("qt-96dpi"), so `-k "qt and Escape"` picks one program's case.
"""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lib"))

from qt_target import QtTarget  # noqa: E402
from qt_wayland_target import QtWaylandTarget  # noqa: E402
from session import XSession  # noqa: E402
from target import Tools  # noqa: E402
from wayland_session import SwaySession  # noqa: E402
import win32_target  # noqa: E402
from win32_target import Win32Target  # noqa: E402
import web_target  # noqa: E402
from web_target import WebTarget  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Every program under test, each with its dpis.
TARGETS = [QtTarget, QtWaylandTarget, Win32Target, *web_target.TARGETS]


def pytest_addoption(parser):
    group = parser.getgroup("tracklore", "Tracklore window suite")
    group.addoption("--qt-program", default=os.path.join(ROOT, "build/dev/ui/qt/tracklore"),
                    help="the Qt program (default: the dev preset's build)")
    group.addoption("--win32-program",
                    default=os.path.join(ROOT, "build/win64/ui/win32/tracklore.exe"),
                    help="the Windows program, run under wine64 (default: the win64 preset's)")
    group.addoption("--web-site", default=os.path.join(ROOT, "build/web/site"),
                    help="the web page's folder (default: the web preset's)")
    group.addoption("--decode-lines", default=os.path.join(ROOT, "build/dev/tests/lib/decode_lines"),
                    help="the decoding core's lines for a text (default: the dev preset's)")
    group.addoption("--layout-dump", default=os.path.join(ROOT, "build/dev/tests/lib/layout_dump"),
                    help="the form laid out at a dpi, as JSON (default: the dev preset's)")
    group.addoption("--wayland-input",
                    default=os.path.join(ROOT, "build/dev/tests/lib/wayland_input"),
                    help="the virtual keyboard and pointer of the Wayland target (default: "
                         "the dev preset's)")
    win32_target.add_options(group)
    group.addoption("--artifacts", default=None,
                    help="a folder for a screenshot of the window of every case that fails")
    group.addoption("--soak-keys", type=int, default=None,
                    help="key presses in the soak (marker soak; default: each program's own "
                         "count, 10,000 for the Qt program and 1,000 for the others)")
    group.addoption("--deb-build", default=None,
                    help="a build folder to make, install and remove the .deb from "
                         "(marker deb; needs root; without it the deb cases are skipped)")
    group.addoption("--deb", default=None,
                    help="a .deb made already, on another release say, to install and remove "
                         "instead of one made from --deb-build (marker deb; needs root)")


def pytest_configure(config):
    for marker in ("soak: the long run of keys, with its memory growth",
                   "memcheck: the Qt program under valgrind's memcheck",
                   "deb: the .deb installed with apt, started as installed, removed",
                   "one_dpi: runs at each program's first dpi only",
                   "programs(*names): runs against these programs only"):
        config.addinivalue_line("markers", marker)
    QtTarget.program = config.getoption("--qt-program")
    QtWaylandTarget.input_tool = config.getoption("--wayland-input")
    Win32Target.configure(config)
    WebTarget.site = config.getoption("--web-site")


def pytest_generate_tests(metafunc):
    if "target" in metafunc.fixturenames or "window" in metafunc.fixturenames:
        one = metafunc.definition.get_closest_marker("one_dpi") is not None
        only = metafunc.definition.get_closest_marker("programs")
        params = [pytest.param((cls, dpi), id=cls.id(dpi))
                  for cls in TARGETS
                  if not only or cls.name in only.args or getattr(cls, "family", None) in only.args
                  for dpi in (cls.dpis[:1] if one else cls.dpis)]
        metafunc.parametrize("_pass", params, scope="function")


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


@pytest.fixture(scope="session")
def x_session():
    session = XSession().start()
    # This process reads the windows over AT-SPI: it joins the same bus.
    saved = {k: os.environ.get(k) for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    for k in saved:
        os.environ[k] = session.env[k]
    yield session
    session.stop()
    for k, v in saved.items():
        if v is None:
            os.environ.pop(k, None)
        else:
            os.environ[k] = v


@pytest.fixture(scope="session")
def sway_session(x_session):
    """A headless sway for the Wayland target, on the X session's buses."""
    session = SwaySession(x_session, QtWaylandTarget.input_tool).start()
    yield session
    session.stop()


@pytest.fixture(scope="session")
def tools(request):
    try:
        return Tools(request.config.getoption("--decode-lines"),
                     request.config.getoption("--layout-dump"))
    except FileNotFoundError as e:
        pytest.skip(f"the test tools are not built ({e}); build the dev preset, "
                    "or give --decode-lines and --layout-dump")


@pytest.fixture(scope="session")
def _prepared(request):
    """Set-up a program shares between its starts at one dpi, made on first use."""
    made = {}
    yield made
    for (cls, _), prepared in made.items():
        cls.teardown(prepared)


def _case(request):
    return getattr(request.node, "callspec", None) and request.node.callspec.params.get("case")


def case_id(request):
    return getattr(_case(request), "id", request.node.originalname)


@pytest.fixture
def target(request, _pass):
    """The program for this pass, not started yet; ended after the case."""
    cls, dpi = _pass
    why = cls.missing(request.config)
    if why:
        pytest.skip(why)
    # Only now, so that a run whose programs are all missing starts no X server.
    tools = request.getfixturevalue("tools")
    session = request.getfixturevalue(cls.session_fixture)
    _prepared = request.getfixturevalue("_prepared")
    mark = cls.cannot_hold.get(case_id(request))
    if mark:
        kind, reason = mark
        if kind == "skip":
            pytest.skip(reason)
        request.applymarker(pytest.mark.xfail(reason=reason, strict=True))
    for need in sorted(getattr(_case(request), "needs", ())):
        if need in cls.lacks:
            pytest.skip(cls.lacks[need])
    if (cls, dpi) not in _prepared:
        _prepared[(cls, dpi)] = cls.prepare(session, request.config, dpi)
    t = cls(session, tools, dpi, request.config.getoption("--artifacts"))
    yield t
    failed = any(getattr(getattr(request.node, "report_" + w, None), "failed", False)
                 for w in ("setup", "call"))
    if failed and request.config.getoption("--artifacts") and t.alive():
        folder = request.config.getoption("--artifacts")
        os.makedirs(folder, exist_ok=True)
        name = "".join(c if c.isalnum() or c in "-_." else "_" for c in request.node.name)
        t.screenshot(os.path.join(folder, name + ".png"))
    t.kill()
    if failed:
        print(f"--- what the program printed:\n{t.log()}")


@pytest.fixture
def window(target):
    """The program for this pass, started afresh."""
    return target.start()
