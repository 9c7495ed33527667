"""The web page as a Target: the site served from 127.0.0.1, shown in
headless Chromium through Selenium, keys and clicks as trusted DevTools input
events, read back from the page and its accessibility tree.

The display scale is the page's device pixel ratio: the page keeps its CSS
pixels, the browser draws each as dpi/96 device pixels, and the places read
back are in device pixels, as the window's are at that dpi.
"""

import base64
import os
import sys

from session import SessionError, wait_until
from target import Target, centre

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "web"))
try:
    import webpage  # noqa: E402
except ImportError as error:  # no Selenium: a machine that tests only the desktop programs
    webpage = None
    _NO_DRIVER = f"the page's driver is missing ({error}); install python3-selenium"

CONTROLS = ("RzLabel1", "Edit1", "Memo1", "RzStatusBar1", "RzURLLabel1")

_NOT_A_WINDOW = "the page lives in a browser tab: it has no window of its own for the window manager"
_TAB_LEAVES_THE_PAGE = ("Tab from the page's last stop hands the focus to the browser, "
                        "not back to the page's first stop; and the page keeps its link a stop, "
                        "so that a keyboard reaches it")


class WebTarget(Target):
    name = "web"
    dpis = (96, 192)
    # The page reads Memo1 as a JS string, made well-formed on the way out.
    lone_surrogate = "\ufffd"
    has_input_method = True
    cannot_hold = {
        "test_fixed_size_and_no_maximise_under_openbox": ("skip", _NOT_A_WINDOW),
        "test_window_carries_the_programs_own_icon": ("skip", _NOT_A_WINDOW + "; its icons are the manifest's"),
        "test_Alt_F4_ends_the_program_with_exit_code_0": ("skip", "the browser, not the page, owns Alt+F4"),
        "Tab_out_of_Edit1_and_back_decodes_nothing": ("xfail", _TAB_LEAVES_THE_PAGE),
        "entering_Edit1_by_keyboard_selects_its_text_which_typing_replaces": ("xfail", _TAB_LEAVES_THE_PAGE),
    }

    site = None  # the built site; set from the suite's options
    _shared = {}  # dpi -> (server, driver), made by prepare()
    _page_tab = {}  # dpi -> the window handle of the page's own tab

    @classmethod
    def missing(cls, config):
        if webpage is None:
            return _NO_DRIVER
        if not cls.site or not os.path.isfile(os.path.join(cls.site, "index.html")):
            return f"the web page is not built ({cls.site}); build the web preset or give --web-site"
        return None

    @classmethod
    def prepare(cls, session, config, dpi):
        # One server and one browser for all starts at a dpi; each start
        # loads the page afresh.
        server = webpage.Server(cls.site)
        driver = webpage.start_chromium(profile=os.path.join(session.tmp, f"chromium-{dpi}"))
        cls._shared[dpi] = (server, driver)
        return dpi

    @classmethod
    def teardown(cls, prepared):
        server, driver = cls._shared.pop(prepared)
        driver.quit()
        server.stop()

    def __init__(self, session, tools, dpi, artifacts=None):
        super().__init__(session, tools, dpi, artifacts)
        self.server, self.driver = self._shared[dpi]
        self._tabs = set()
        self.window = WebTarget._page_tab.get(dpi)

    # --- start and end ------------------------------------------------------------------
    def start(self):
        d = self.driver
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1280, "height": 800, "deviceScaleFactor": self.dpi / 96, "mobile": False})
        # The page's tab in front, whatever tab a link opened last time.
        d.switch_to.window(self.window or d.window_handles[0])
        d.execute_cdp_cmd("Page.bringToFront", {})
        webpage.open_page(d, self.server.url)
        self.window = WebTarget._page_tab[self.dpi] = d.current_window_handle
        wait_until(lambda: self.focused() is not None, self.start_timeout, "the focus in the page")
        return self

    def close(self):
        raise AssertionError("a page is not closed by the page")

    def kill(self):
        # Tabs the link opened go; the page's own tab stays for the next start.
        for handle in self.driver.window_handles:
            if handle != self.window:
                self.driver.execute_cdp_cmd("Target.closeTarget", {"targetId": handle})

    def alive(self):
        try:
            return self.driver.execute_script("return document.readyState") == "complete"
        except Exception:  # a crashed tab answers nothing
            return False

    def screenshot(self, path):
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot))

    # --- input ------------------------------------------------------------------------
    def _css_point(self, control):
        """The middle of a control as the layout places it, in the page's
        CSS pixels."""
        x, y = centre(self.place(control))
        left, top = self.driver.execute_script(
            "const r = document.getElementById('Form1').getBoundingClientRect(); return [r.left, r.top];")
        scale = 96 / self.dpi
        return left + x * scale, top + y * scale

    def click(self, control, button=1):
        x, y = self._css_point(control)
        which = {1: "left", 2: "middle", 3: "right"}[button]
        for kind in ("mousePressed", "mouseReleased"):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": which, "clickCount": 1})

    def press(self, *keys):
        for key in keys:
            webpage.press(self.driver, key)

    def type_text(self, text):
        webpage.type_text(self.driver, text)

    def commit_text(self, text):
        webpage.ime_commit(self.driver, text, text)

    def paste(self, text):
        # Headless Chromium draws no context menu. What its Paste item does
        # to the page, an insertion with no key before it, is inserted here.
        self.driver.execute_cdp_cmd("Input.insertText", {"text": text})

    def click_link(self):
        self._tabs = set(self.driver.window_handles)
        self.click("RzURLLabel1")

    # --- reading back ------------------------------------------------------------------------
    def settle(self):
        # DevTools hands back each input event once the page has handled it;
        # a script run on the page's thread after them then finds them done.
        # (Not a frame: a page behind another tab, as after Ctrl+H opens the
        # browser's history, draws none.)
        self.driver.execute_script("return 0")

    def _value(self, element_id):
        return self.driver.execute_script(
            "return document.getElementById(arguments[0]).value.toWellFormed()", element_id)

    def field_text(self):
        self.settle()
        return self._value("Edit1")

    def result_text(self):
        self.settle()
        return self._value("Memo1")

    def focused(self):
        found = self.driver.execute_script("return document.hasFocus() && document.activeElement.id")
        return found if found in CONTROLS else None

    def accessible(self):
        self.settle()
        d = self.driver
        d.execute_cdp_cmd("Accessibility.enable", {})
        wanted = {name for name, c in self.layout["controls"].items() if "accessible" in c}
        found = {}
        for node in d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]:
            if node.get("ignored") or "backendDOMNodeId" not in node:
                continue
            attributes = d.execute_cdp_cmd("DOM.describeNode", {
                "backendNodeId": node["backendDOMNodeId"]})["node"].get("attributes", [])
            element_id = dict(zip(attributes[::2], attributes[1::2])).get("id")
            if element_id in wanted:
                found[element_id] = (node.get("name", {}).get("value"),
                                     node.get("description", {}).get("value"))
        return found

    def geometry(self):
        self.settle()
        rects = self.driver.execute_script("""
            const form = document.getElementById('Form1').getBoundingClientRect();
            const out = {};
            for (const id of arguments[0]) {
              const r = document.getElementById(id).getBoundingClientRect();
              out[id] = [r.left - form.left, r.top - form.top, r.width, r.height];
            }
            return out;""", list(CONTROLS))
        scale = self.dpi / 96
        return {"controls": {c: dict(zip(("left", "top", "width", "height"),
                                         (round(v * scale) for v in r)))
                             for c, r in rects.items()},
                "icon": None, "default_icon": None}

    def opened_address(self, timeout=20):
        try:
            new = wait_until(lambda: set(self.driver.window_handles) - self._tabs,
                             timeout * self.slowness, "the link's tab")
        except SessionError:
            return None
        handle = new.pop()

        def address():
            for target in self.driver.execute_cdp_cmd("Target.getTargets", {})["targetInfos"]:
                if target["targetId"] == handle and target["url"] not in ("", "about:blank"):
                    return target["url"]
            return None
        try:
            return wait_until(address, timeout * self.slowness, "the address in the link's tab")
        except SessionError:
            return None

    def memory_kb(self):
        """The page's JavaScript heap in use after a collection, and the
        core's memory."""
        d = self.driver
        d.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
        heap = d.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"]
        return (heap + d.execute_script("return Tracklore.memoryBytes")) // 1024

    # --- what only the page has ---------------------------------------------------------------
    def compose_and_commit(self, composition, committed):
        """An input method shows `composition` in the field letter by letter,
        then commits `committed`; no key reaches the page."""
        webpage.ime_commit(self.driver, composition, committed)

    def virtual_key(self, text):
        """A phone's on-screen key: keydown with keyCode 229, then the text."""
        webpage.virtual_key(self.driver, text)
