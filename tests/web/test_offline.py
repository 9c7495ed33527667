"""Offline after a first visit, installable, and replaced by a new build."""

import fcntl
import re

import pytest

import webpage
from harness import run, wait_until
from test_core import to_units

SECOND_WEBSITE = "https://second-build.tracklore.invalid/"


@pytest.fixture
def origin(site, tmp_path):
    """The site on an origin of its own, so that no other test's worker is
    there; the test may stop the server or replace the files."""
    folder = webpage.copy_site(site, tmp_path / "site")
    server = webpage.Server(folder)
    server.folder = folder
    yield server
    try:
        server.stop()
    except OSError:
        pass


def controlled(engine):
    return engine.run("return navigator.serviceWorker.controller !== null")


def visit_until_controlled(engine, url):
    engine.open_page(url)
    engine.run_async("navigator.serviceWorker.ready.then(() => arguments[0]())")
    wait_until(lambda: controlled(engine), 20, "the service worker to take over the page")


def memo_units(engine):
    return engine.run(
        "const v = document.getElementById('Memo1').value;"
        "return v === '' ? [] : v.split('\\n').map((l) => Array.from({ length: l.length }, (_, i) => l.charCodeAt(i)));")


def cache_names(engine):
    return engine.run_async("caches.keys().then(arguments[0])")


def test_works_with_the_server_stopped(browser, origin, native_lines):
    visit_until_controlled(browser, origin.url)
    if browser.name == "chromium":  # the one engine that tells
        assert browser.cdp("Page.getInstallabilityErrors")["installabilityErrors"] == []
    origin.stop()
    browser.refresh()
    browser.wait_ready()
    assert controlled(browser)
    browser.click("Edit1")
    browser.type_text("ST3500418AS")
    browser.press("Return")
    assert memo_units(browser) == native_lines([to_units("ST3500418AS")])[0]


@pytest.fixture(scope="session")
def second_site(source, artifacts):
    """The same sources built again with another website address, once for
    every engine's run: one that finds another building it waits, then finds
    it built."""
    build = artifacts.parent / "second-build"
    with open(artifacts.parent / "second-build.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        run(["cmake", "--preset", "web", "-S", str(source), "-B", str(build),
             f"-DTRACKLORE_WEBSITE_URL={SECOND_WEBSITE}", "-DTRACKLORE_BUILD_TESTS=OFF"],
            300, check=True, capture_output=True)
        run(["cmake", "--build", str(build), "-j2"], 900, check=True, capture_output=True)
    return build / "site"


def test_second_build_replaces_the_first_after_a_reload(browser, origin, site, second_site):
    visit_until_controlled(browser, origin.url)
    first_caches = cache_names(browser)
    assert len(first_caches) == 1
    # Asked while the page may be loading anew: null until the link is there.
    link = "return document.getElementById('RzURLLabel1')?.href ?? null"
    assert browser.run(link) != SECOND_WEBSITE

    webpage.copy_site(second_site, origin.folder)
    second_cache = re.search(r"const cacheName = '([^']+)'", (second_site / "sw.js").read_text()).group(1)
    assert [second_cache] != first_caches, "a new build must have a new cache name"
    browser.refresh()
    wait_until(lambda: browser.run(link) == SECOND_WEBSITE, 20,
               "the page to show the second build's link")
    browser.wait_ready()
    assert cache_names(browser) == [second_cache]
