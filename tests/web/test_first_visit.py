"""A first visit, as the server sees it: the core is asked for with the
page, before the script has come; the service worker takes over the page
without a reload, and takes what the page fetched from the browser's cache
rather than asking again, and nothing the page does not use."""

import threading

import pytest

from harness import wait_until
import webpage
from test_early_keys import holding, navigate_without_waiting

# An engine whose commands do not wait for the page to load.
pytestmark = pytest.mark.eager

# What an engine may ask for twice, and why.
MAY_ASK_TWICE = {
    "webkit": {"/tracklore.wasm": "WebKit never hands a preload to fetch(): while the page's "
                                  "preload of the core is on its way, its fetch is a second one"},
}


def test_first_visit_asks_for_each_file_once(browser, site, tmp_path):
    release = threading.Event()
    asked = []
    # An origin of its own: no worker of another test there.
    server = webpage.Server(webpage.copy_site(site, tmp_path / "site"),
                            holding("tracklore.js", release, asked))
    try:
        navigate_without_waiting(browser, server.url)
        wait_until(lambda: "/tracklore.wasm" in asked, 20,
                   "the core asked for while the script is held back")
        release.set()
        browser.wait_ready()
        wait_until(lambda: browser.run("return navigator.serviceWorker.controller !== null"), 20,
                   "the service worker to take over the first visit, with no reload")
        twice = MAY_ASK_TWICE.get(browser.name, {})
        counts = {path: asked.count(path) for path in set(asked)}
        assert {p: n for p, n in counts.items() if n > (2 if p in twice else 1)} == {}, \
            f"asked for more than once: {asked}"
        assert "/icons/org.tracklore.Tracklore.png" not in asked, "kept a file the page never uses"
        for path, why in twice.items():
            print(f"{path} asked for {counts.get(path, 0)} times: {why}")
    finally:
        release.set()
        server.stop()
