"""The page's own tests, each run in every engine (engines.py): a test that
takes `browser` or `page` runs once per engine, its id naming the engine,
so `-k firefox` picks Firefox's. --engine keeps one engine only. The
console of each engine is read after every test in it: any entry fails it.
The options are the root conftest's (tests/conftest.py).
"""

import os
import pathlib
import re

import pytest

import engines
import webpage
from harness import wait_until
from target import given
from web_target import WebTarget


def pytest_generate_tests(metafunc):
    if "engine_name" in metafunc.fixturenames:
        metafunc.parametrize("engine_name", list(WebTarget.kept_engines), scope="module")


@pytest.fixture(scope="session")
def layout(tools):
    """The form laid out at 96 dpi, one CSS pixel a pixel."""
    return tools.layout(96)


@pytest.fixture(scope="session")
def axe_source(request):
    path = request.config.getoption("--axe")
    if not os.path.isfile(path):
        pytest.fail(f"no axe-core at {path}: ./dev installs it from npm (npm ci in tests/web)")
    return pathlib.Path(path).read_text(encoding="utf-8")


@pytest.fixture(scope="session")
def site(request):
    """The built site: missing, its tests are skipped, unless it was given."""
    if not os.path.isfile(os.path.join(WebTarget.site, "index.html")):
        why = f"the web page is not built ({WebTarget.site}); build the web preset or give " \
              "--web-site"
        (pytest.fail if given(request.config, "--web-site") else pytest.skip)(why)
    return pathlib.Path(WebTarget.site)


@pytest.fixture(scope="session")
def website(request, site):
    """The address the site's link opens: given, or the one its build
    folder was configured with."""
    address = request.config.getoption("--website")
    if address:
        return address
    cache = site.parent / "CMakeCache.txt"
    found = re.search(r"^TRACKLORE_WEBSITE_URL:\w+=(.*)$",
                      cache.read_text(encoding="utf-8") if cache.is_file() else "", re.M)
    if not found:
        pytest.fail(f"no TRACKLORE_WEBSITE_URL in {cache}: give --website")
    return found.group(1)


@pytest.fixture(scope="session")
def source(request):
    return pathlib.Path(request.config.getoption("--source"))


@pytest.fixture(scope="session")
def native_lines(tools):
    """The native core's lines, in code units, for many models in one run."""
    return tools.units


@pytest.fixture(scope="session")
def server(site, tmp_path_factory):
    """The site served from 127.0.0.1, the same for every test that only reads it."""
    served = webpage.Server(webpage.copy_site(site, tmp_path_factory.mktemp("served") / "site"))
    yield served
    served.stop()


def pytest_configure(config):
    config.addinivalue_line("markers", "eager: the module's `browser` does not wait for a page "
                                       "to load (engines.start's eager)")


@pytest.fixture(scope="module")
def browser(request, engine_name, tmp_path_factory):
    """One engine for a module's tests, with a profile of its own; in a
    module marked eager, one whose commands do not wait for the page to load."""
    why = engines.missing(engine_name)
    if why:
        pytest.skip(why)
    engine = engines.start(engine_name, str(tmp_path_factory.mktemp(f"{engine_name}-profile")),
                           eager=request.node.get_closest_marker("eager") is not None)
    yield engine
    engine.quit()


@pytest.fixture(autouse=True)
def clean_console(request):
    """Fails a test in an engine whose console received anything from the
    page meanwhile: not on load, typing, offline or an update."""
    if "browser" not in request.fixturenames:
        yield
        return
    engine = request.getfixturevalue("browser")
    engine.console()
    yield
    engine.check_console()


@pytest.fixture
def page(browser, server):
    """The page freshly loaded, the core ready, the keyboard's focus in it,
    at 1280 x 800; requests read from this load on."""
    browser.viewport(1280, 800, browser.scale)
    browser.requests()
    browser.open_page(server.url)
    # As a user waits to see the page: WebKit may be ready before its first
    # frame, where it applies autofocus, and keys sent before go nowhere.
    wait_until(lambda: browser.run(
        "return document.hasFocus() && document.activeElement !== document.body"),
        20, "the keyboard's focus in one of the page's controls")
    return browser
