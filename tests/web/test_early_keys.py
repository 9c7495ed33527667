"""Keys that come while the page is still loading: typed at once into the
field as soon as it shows, with one of the site's files held back by the
server. Whenever they come, Memo1 shows the decoding of the field's text
before its last key, as the window's would; a field that takes no key
before the page listens holds nothing typed."""

import threading

import pytest

import engines
from harness import limit, wait_until
import webpage
from test_core import to_units
from test_offline import memo_units

# An engine whose commands do not wait for the page to load.
pytestmark = pytest.mark.eager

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
                release.wait(limit(120))
            return super().send_head()
    return Holding


def navigate_without_waiting(engine, url):
    if isinstance(engine, engines.Firefox):
        engine.bidi.command("browsingContext.navigate",
                            {"context": engine.context, "url": url, "wait": "none"})
    else:
        engine.get(url)


def leave_page(engine):
    """An empty page in the tab, so that nothing the page before still asks
    for meets a server that has stopped."""
    navigate_without_waiting(engine, "about:blank")
    wait_until(lambda: at_url(engine, "about:blank"), 20, "the empty page in place of the one before")


def at_url(engine, url):
    """Whether the tab shows `url`. WebKit fails a script that the page it
    ran in left under it, as it does while the page before unloads."""
    try:
        return engine.run("return location.href === arguments[0]", url)
    except Exception as error:
        if type(error).__name__ == "NoSuchFrameException":
            return False
        raise


def blank_in_front(engine):
    """Each row's start: the tab in front on an empty page with the
    keyboard's focus, and nothing in the console from a row before. With
    commands that do not wait for the page, the first row's can come while
    the browser is still starting, and a Chromium starting under load may
    then keep the keyboard's focus out of the page for good."""
    leave_page(engine)
    engine.one_tab()
    wait_until(lambda: engine.run("return document.hasFocus()"), 20,
               "the keyboard's focus in the empty page")
    engine.console()


@pytest.mark.parametrize("held", [h[1] for h in HELD], ids=[h[0] for h in HELD])
def test_keys_before_the_page_listens_give_the_windows_lines(browser, site, tmp_path,
                                                             native_lines, held):
    release = threading.Event()
    # An origin of its own, so that no service worker answers for the server.
    server = webpage.Server(webpage.copy_site(site, tmp_path / "site"), holding(held, release))
    try:
        blank_in_front(browser)
        navigate_without_waiting(browser, server.url)
        # As a user sees it: shown, with the focus where it starts.
        wait_until(lambda: at_url(browser, server.url) and browser.run(
            "return document.readyState !== 'loading'"
            " && document.hasFocus() && document.activeElement !== document.body"),
            20, "the page shown, with the keyboard's focus in one of its controls")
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
        try:
            leave_page(browser)
        finally:
            server.stop()
