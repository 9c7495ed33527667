"""The window suite's fixtures: every case against every target.

Each program on each platform is a record (targets.py); a test that takes
the `target` or `window` fixture runs once per target and dpi, and its id
holds both ("qt-96dpi"), so `-k "qt and Escape"` picks one program's case.
The desktops the targets run on (desktops.py) start on first use, one of
each for the whole run; every case gets its program started afresh there.
The options are the root conftest's (tests/conftest.py).
"""

import os

import pytest

from desktops import Started
from targets import TARGETS


def pytest_generate_tests(metafunc):
    if "target" in metafunc.fixturenames or "window" in metafunc.fixturenames:
        one = metafunc.definition.get_closest_marker("one_dpi") is not None
        only = metafunc.definition.get_closest_marker("programs")
        params = [pytest.param((cls, dpi), id=cls.id(dpi))
                  for cls in TARGETS
                  if cls.selected(metafunc.config)
                  if not only or cls.name in only.args or getattr(cls, "family", None) in only.args
                  for dpi in (cls.dpis[:1] if one else cls.dpis)]
        metafunc.parametrize("_pass", params, scope="function")


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


@pytest.fixture(scope="session")
def desktops(request):
    """The desktops of the run, each started when a target first needs it."""
    started = Started(request.config)
    yield started
    started.stop()


@pytest.fixture(scope="session")
def _prepared():
    """Set-up a program shares between its starts at one dpi, made on first use."""
    made = {}
    yield made
    for (cls, *_), prepared in made.items():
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
    # Only now, so that a run whose programs are all missing starts no desktop.
    tools = request.getfixturevalue("tools")
    session = request.getfixturevalue("desktops").get(cls.desktop)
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
    artifacts = request.config.getoption("--artifacts")
    t = cls(session, tools, dpi, artifacts)
    yield t
    failed = any(getattr(getattr(request.node, "report_" + w, None), "failed", False)
                 for w in ("setup", "call"))
    if failed and artifacts and t.alive():
        os.makedirs(artifacts, exist_ok=True)
        name = "".join(c if c.isalnum() or c in "-_." else "_" for c in request.node.name)
        t.screenshot(os.path.join(artifacts, name + ".png"))
    t.kill()
    if failed:
        print(f"--- what the program printed:\n{t.log()}")


@pytest.fixture
def window(target):
    """The program for this pass, started afresh."""
    return target.start()
