"""The web page as a Target, in each of three engines: the site served from
127.0.0.1 and shown in Chromium, Firefox ESR or WebKitGTK (tests/web's
engines.py), keys and clicks as each engine's own automation sends them,
which reach the page as trusted events, read back from the page.

Each engine is a target of its own (web-chromium, web-firefox, web-webkit);
what one cannot do is in its class, with the reason, and what its
automation cannot send is the engine's own table (engines.py, `cannot`).
After every case the engine's console must be empty, and the form must hold
the elements it loaded with: anything the page put in the console, or
markup typed in that became an element, fails the case.

The display scale is the page's device pixel ratio: the page keeps its CSS
pixels, the browser draws each as dpi/96 device pixels, and the places read
back are in device pixels, as the window's are at that dpi.
"""

import os

import engines
import webpage
from harness import HarnessError as SessionError
from target import ROOT, Option, Target, built, centre

_NOT_A_WINDOW = "the page lives in a browser tab: it has no window of its own for the window manager"
_TAB_LEAVES_THE_PAGE = ("Tab from the page's last stop hands the focus to the browser, "
                        "not back to the page's first stop; and the page keeps its link a stop, "
                        "so that a keyboard reaches it")

ELEMENTS = "return document.querySelectorAll('#Form1 *').length"

# A step's verb -> what of an engine's automation it needs.
_STEP_NEEDS = {"commit": engines.INPUT_METHOD, "compose": engines.INPUT_METHOD,
               "virtual": engines.VIRTUAL_KEYBOARD}


class WebTarget(Target):
    # What programs("web") picks: the page in every engine.
    family = "web"
    engine = "?"
    dpis = (96, 192)
    build = "web"
    labels = ("web", "window")
    # The page reads Memo1 as a JS string, made well-formed on the way out.
    lone_surrogate = "\ufffd"
    # A page's input methods and virtual keyboard are the engine's to send.
    lacks = {}
    cannot_hold = {
        "test_fixed_size_and_no_maximise_under_openbox": ("skip", _NOT_A_WINDOW),
        "test_window_carries_the_programs_own_icon": ("skip", _NOT_A_WINDOW + "; its icons are the manifest's"),
        "test_Alt_F4_ends_the_program_with_exit_code_0": ("skip", "the browser, not the page, owns Alt+F4"),
        "Tab_out_of_Edit1_and_back_decodes_nothing": ("xfail", _TAB_LEAVES_THE_PAGE),
    }

    def __init_subclass__(cls, **kw):
        super().__init_subclass__(**kw)
        cannot = engines.ENGINES[cls.engine].cannot
        cls.lacks = {step: cannot[need] for step, need in _STEP_NEEDS.items() if need in cannot}
        if engines.ACCESSIBILITY_TREE in cannot:
            cls.cannot_hold = {
                **cls.cannot_hold,
                "test_screen_reader_names_and_descriptions_are_the_forms":
                    ("skip", cannot[engines.ACCESSIBILITY_TREE] + "; axe-core checks every "
                             "name and description in this engine too")}

    site = None  # the built site; set from the suite's options
    kept_engines = engines.NAMES  # those the options keep
    _shared = {}  # (engine, dpi) -> (server, engine), made by prepare()

    # The page's, for its window cases and its own tests alike.
    options = (
        Option("--web-site", built("web", "site"),
               "the web page's folder (default: the web preset's)", sets="site"),
        Option("--engine", None, "an engine to test the page in (again for more; default: "
                                 "every one)",
               settings={"action": "append", "choices": engines.NAMES}),
        Option("--axe", os.path.join(ROOT, "tests/web/node_modules/axe-core/axe.min.js"),
               "axe-core's axe.min.js, from npm (default: where ./dev installs it)"),
        Option("--website", None, "the address the site's link opens (default: the one the "
                                  "site's build folder was configured with)"),
        Option("--source", ROOT, "the source folder, for a second build of the site "
                                 "(default: this one)"),
    )

    @classmethod
    def configure(cls, config):
        super().configure(config)
        WebTarget.kept_engines = tuple(config.getoption("--engine") or engines.NAMES)

    @classmethod
    def selected(cls, config):
        return cls.engine in cls.kept_engines

    @classmethod
    def viewport(cls, dpi):
        """The page's viewport in CSS pixels at a dpi."""
        return 1280, 800

    @classmethod
    def missing(cls, config):
        if not cls.site or not os.path.isfile(os.path.join(cls.site, "index.html")):
            return f"the web page is not built ({cls.site}); build the web preset or give --web-site"
        return engines.missing(cls.engine)

    @classmethod
    def prepare(cls, session, config, dpi):
        # One server and one browser for all starts at a dpi; each start
        # loads the page afresh.
        server = webpage.Server(cls.site)
        engine = engines.start(cls.engine, os.path.join(session.tmp, f"{cls.engine}-{dpi}"),
                               display=session.env["DISPLAY"], scale=dpi / 96)
        cls._shared[(cls.engine, dpi)] = (server, engine)
        return cls.engine, dpi

    @classmethod
    def teardown(cls, prepared):
        server, engine = cls._shared.pop(prepared)
        engine.quit()
        server.stop()

    def __init__(self, session, tools, dpi, artifacts=None):
        super().__init__(session, tools, dpi, artifacts)
        self.server, self.browser = self._shared[(self.engine, dpi)]
        self._tabs = set()
        # The form's count of elements once the page is up; None until then.
        self._elements = None

    # --- start and end ------------------------------------------------------------------
    def start(self):
        b = self.browser
        # One tab in front, whatever a link opened or a Tab out of the page
        # did last time.
        b.one_tab()
        b.viewport(*self.viewport(self.dpi), self.dpi / 96)
        b.console()  # what the last case's checks left
        b.open_page(self.server.url)
        self.window = b.current_tab()
        self.wait(lambda: self.focused() is not None, self.start_timeout, "the focus in the page")
        self._elements = b.run(ELEMENTS)
        return self

    def close(self):
        raise AssertionError("a page is not closed by the page")

    def kill(self):
        # Tabs the link opened go at the next start. A start that failed
        # before the page was up leaves nothing to check: its own error is
        # the case's.
        if self._elements is not None and self.alive():
            self.settle()
            self.browser.check_console()
            if self.browser.run(ELEMENTS) != self._elements:
                raise AssertionError("the form's elements changed: markup typed into the field "
                                     "or shown in the area became an element")

    def alive(self):
        try:
            return self.browser.run("return document.readyState") == "complete"
        except Exception:  # a crashed tab answers nothing
            return False

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(self.browser.screenshot())

    # --- input ------------------------------------------------------------------------
    def _css_point(self, control):
        """The middle of a control as the layout places it, in the page's
        CSS pixels."""
        x, y = centre(self.place(control))
        left, top = self.browser.run(
            "const r = document.getElementById('Form1').getBoundingClientRect(); return [r.left, r.top];")
        scale = 96 / self.dpi
        return left + x * scale, top + y * scale

    def click(self, control, button=1):
        self.browser.click_at(*self._css_point(control), button)

    def press(self, *keys):
        self.browser.press(*keys)

    def type_text(self, text):
        self.browser.type_text(text)

    def commit_text(self, text):
        self.compose_and_commit(text, text)

    def paste(self, text):
        # No engine's automation reaches the browser's context menu. What
        # its Paste item does to the page, an insertion with no key before
        # it, is inserted here.
        self.browser.insert_text(text)

    def click_link(self):
        self._tabs = set(self.browser.tabs())
        self.click("RzURLLabel1")

    # --- reading back ------------------------------------------------------------------------
    def settle(self):
        self.browser.settle()

    def _text(self, control):
        return self.browser.run(
            "return document.getElementById(arguments[0]).value.toWellFormed()", control)

    def focused(self):
        found = self.browser.run("return document.hasFocus() && document.activeElement.id")
        return found if found in self.layout["controls"] else None

    def accessible(self):
        raise NotImplementedError

    def geometry(self):
        self.settle()
        places = self.browser.run(webpage.PLACES, list(self.layout["controls"]))
        scale = self.dpi / 96
        return {"controls": {c: dict(zip(("left", "top", "width", "height"),
                                         (round(v * scale) for v in rect)))
                             for c, (rect, _) in places.items()},
                "icon": None, "default_icon": None}

    def opened_address(self, seconds=20):
        try:
            new = self.wait(lambda: set(self.browser.tabs()) - self._tabs, seconds,
                            "the link's tab")
        except SessionError:
            return None
        handle = new.pop()
        try:
            return self.wait(lambda: self.browser.tab_address(handle), seconds,
                             "the address in the link's tab")
        except SessionError:
            return None

    def memory_kb(self):
        raise NotImplementedError

    def compose_and_commit(self, composition, committed):
        self.browser.ime_commit(composition, committed)

    def virtual_key(self, text):
        self.browser.virtual_key(text)


class ChromiumTarget(WebTarget):
    name = "web-chromium"
    engine = "chromium"

    def accessible(self):
        self.settle()
        wanted = {name for name, c in self.layout["controls"].items() if "accessible" in c}
        return {element_id: (name, description)
                for element_id, (_, name, description) in self.browser.accessibility_tree().items()
                if element_id in wanted}

    def memory_kb(self):
        """The page's JavaScript heap in use after a collection, and the
        core's memory."""
        b = self.browser
        b.cdp("HeapProfiler.collectGarbage")
        heap = b.cdp("Runtime.getHeapUsage")["usedSize"]
        return (heap + b.run("return Tracklore.memoryBytes")) // 1024


class FirefoxTarget(WebTarget):
    name = "web-firefox"
    engine = "firefox"


class WebKitTarget(WebTarget):
    name = "web-webkit"
    engine = "webkit"
    cannot_hold = {
        **WebTarget.cannot_hold,
        "an_input_method_commit_decodes_the_field_without_its_composition":
            ("skip", "GTK's input method commits one character a composition, "
                     "and this case commits two at once"),
        "Shift_Tab_back_into_Memo1_keeps_its_caret_and_selects_nothing":
            ("xfail", "WebKit puts a text area's caret back at its start when the keyboard "
                      "returns to it, after the page's focus event: not mended yet"),
    }

    @classmethod
    def viewport(cls, dpi):
        # WebKitGTK draws a real window on the suite's X screen (1280 x 1024):
        # at 192 dpi a viewport with room for the form, no larger.
        return (1280, 800) if dpi == 96 else (640, 480)


TARGETS = [ChromiumTarget, FirefoxTarget, WebKitTarget]
