"""The options of every suite under tests/: the window suite (every program
on every desktop, tests/window) and the page's own tests (tests/web).

Each option defaults to what ./dev builds, so that from a built tree
`python3 -m pytest tests -k "web-webkit and Escape"` needs none; ctest
names each one. The targets' own options come from their records
(targets.py), each class that declares some adding them once.
"""

import os
import pathlib

import pytest

from host_tools import Tools
from target import Option, built, given
from targets import TARGETS

# What every suite shares; each target's own are in its record.
OPTIONS = (
    Option("--decode-lines", built("dev", "tests/lib/decode_lines"),
           "the decoding core's lines for a text (default: the dev preset's)"),
    Option("--decode-units", built("dev", "tests/decode_units"),
           "the core's lines for many models in code units (default: the dev preset's)"),
    Option("--layout-dump", built("dev", "tests/lib/layout_dump"),
           "the form laid out at a dpi, as JSON (default: the dev preset's)"),
    Option("--artifacts", None, "a folder for the screenshots of failing cases (default: none "
                                "for the window suite, a temporary one for the page's tests)"),
    Option("--soak-keys", None, "key presses in the soak (marker soak; default: each "
                                "program's own count, 10,000 for the Qt program and 1,000 for "
                                "the others)", settings={"type": int}),
    Option("--deb-build", None, "a build folder to make, install and remove the .deb from "
                                "(marker deb; needs root; without it the deb cases are "
                                "skipped)"),
    Option("--deb", None, "a .deb made already, on another release say, to install and "
                          "remove instead of one made from --deb-build (marker deb; needs root)"),
)


def _declared(classes):
    """The options that `classes` and their bases declare, each once."""
    found = {}
    for cls in classes:
        for _, option in cls.declared_options():
            found.setdefault(option.flag, option)
    return found.values()


def pytest_addoption(parser):
    group = parser.getgroup("tracklore", "Tracklore's suites")
    for option in (*OPTIONS, *_declared(TARGETS)):
        group.addoption(option.flag, default=option.default, help=option.help,
                        **option.settings)


def pytest_configure(config):
    for marker in ("soak: the long run of keys, with its memory growth",
                   "memcheck: the Qt program under valgrind's memcheck",
                   "deb: the .deb installed with apt, started as installed, removed",
                   "one_dpi: runs at each program's first dpi only",
                   "programs(*names): runs against these programs only"):
        config.addinivalue_line("markers", marker)
    for cls in TARGETS:
        cls.configure(config)


@pytest.fixture(scope="session")
def tools(request):
    """The host build's tools. One given on the command line (as ctest gives
    each) must be there; one left at its default and not built skips the
    tests that use it."""
    config = request.config

    def path(name):
        option = "--" + name.replace("_", "-")
        found = config.getoption(option)
        return found if os.access(found, os.X_OK) or given(config, option) else None
    try:
        return Tools(**{name: path(name) for name in ("decode_lines", "layout_dump",
                                                      "decode_units")},
                     missing=pytest.skip)
    except FileNotFoundError as e:
        pytest.fail(f"no host tool at {e}")


@pytest.fixture(scope="session")
def artifacts(request, tmp_path_factory):
    """Where a failing case leaves its screenshot."""
    folder = request.config.getoption("--artifacts")
    path = pathlib.Path(folder) if folder else tmp_path_factory.mktemp("artifacts")
    path.mkdir(parents=True, exist_ok=True)
    return path
