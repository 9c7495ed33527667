"""Keys that come while the page is still loading: typed at once into the
field as soon as it shows, with one of the site's files held back by the
server. Whenever they come, Memo1 shows the decoding of the field's text
before its last key, as the window's would; a field that takes no key
before the page listens holds nothing typed."""

import threading

import pytest

import engines
from harness import wait_until  # engines puts tests/lib on the path
import webpage
from test_core import to_units
from test_offline import memo_units

MODEL = "ST3500418AS"

# id | the file the server holds back until the keys are typed
HELD = [
    ("script-held-back", "tracklore.js"),
    ("core-held-back", "tracklore.wasm"),
]


def holding(path, release, asked=None):
    """A handler that answers for `path` once `release` is set, and puts
    every path it is asked for into the list `asked`."""
    class Holding(webpage.Handler):
        def send_head(self):
            asked_for = self.path.split("?")[0]
            if asked is not None:
                asked.append(asked_for)
            if asked_for == "/" + path:
                release.wait(120)
            return super().send_head()
    return Holding


@pytest.fixture(scope="module")
def browser(engine_name, tmp_path_factory):
    """An engine whose commands do not wait for the page to load."""
    why = engines.missing(engine_name)
    if why:
        pytest.skip(why)
    cls = {"chromium": engines.Chromium, "firefox": engines.Firefox,
           "webkit": engines.WebKit}[engine_name]
    eager = type(cls.__name__, (cls,), {"page_load_strategy": "none"})
    engine = eager(str(tmp_path_factory.mktemp(f"{engine_name}-profile")), engines.PRELOAD, None, 1)
    yield engine
    engine.quit()


def navigate_without_waiting(engine, url):
    if isinstance(engine, engines.Firefox):
        engine.bidi.command("browsingContext.navigate",
                            {"context": engine.context, "url": url, "wait": "none"})
    else:
        engine.get(url)


@pytest.mark.parametrize("held", [h[1] for h in HELD], ids=[h[0] for h in HELD])
def test_keys_before_the_page_listens_give_the_windows_lines(browser, site, tmp_path,
                                                             native_lines, held):
    release = threading.Event()
    # An origin of its own, so that no service worker answers for the server.
    server = webpage.Server(webpage.copy_site(site, tmp_path / "site"), holding(held, release))
    try:
        navigate_without_waiting(browser, server.url)
        # As a user sees it: shown, with the focus where it starts.
        wait_until(lambda: browser.run(
            "return location.href === arguments[0] && document.readyState !== 'loading'"
            " && document.hasFocus() && document.activeElement !== document.body",
            server.url), 20, "the page shown, with the keyboard's focus in one of its controls")
        assert not browser.run("return 'ready' in document.documentElement.dataset"), \
            f"the page was ready with {held} held back"
        browser.click("Edit1")
        browser.type_text(MODEL)
        release.set()
        browser.wait_ready()
        browser.settle()
        field = browser.value("Edit1")
        assert MODEL.endswith(field), f"keys lost from the middle of the field: {field!r}"
        before_last_key = field[:-1]
        assert memo_units(browser) == (native_lines([to_units(before_last_key)])[0] if field else []), \
            f"the field holds {field!r}, Memo1 should show the decoding of {before_last_key!r}, " \
            f"holds {browser.value('Memo1')!r}"
        # Once the page listens, the field takes every key and each decodes.
        browser.press("ctrl+a")
        browser.type_text(MODEL)
        browser.press("Return")
        browser.settle()
        assert browser.value("Edit1") == MODEL
        assert memo_units(browser) == native_lines([to_units(MODEL)])[0]
    finally:
        release.set()
        server.stop()
