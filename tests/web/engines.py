"""The three browser engines the page is tested in, behind one interface.

- Chromium (Debian's chromium), through Selenium and chromium-driver, keys
  and clicks as DevTools input events;
- Firefox ESR (firefox-esr), through its own WebDriver BiDi (Debian has no
  geckodriver; the client is bidi.py), keys and clicks as BiDi input actions;
- WebKit (WebKitGTK), through webkit2gtk-driver's WebKitWebDriver driving our
  own small WebKitGTK browser (webkit_browser.py) on an X display, keys and
  clicks as WebDriver actions.

Every key and click is a trusted event of the engine's own automation. A
script given to run() or run_async() is the body of a function of
`arguments`; run_async's last argument is the function to call with the
result. console() gives what the engine's console received from the page
since the last call, errors and warnings alike, as text.
"""

import base64
import json
import os
import re
import signal
import socket

import bidi
import harness

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# Chromium as chromedriver starts it: ended with the driver.
CHROMIUM_BROWSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "chromium_browser.py")
FIREFOX = "/usr/bin/firefox-esr"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
WEBKIT_BROWSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "webkit_browser.py")
XVFB = "/usr/bin/Xvfb"

NAMES = ("chromium", "firefox", "webkit")

# Before the page's scripts in every document: a policy violation goes into
# the console, which each engine's own report of it may not reach.
PRELOAD = """
addEventListener('securitypolicyviolation', (event) => {
  console.error(`Content-Security-Policy: ${event.violatedDirective} refused ${event.blockedURI}`);
});
"""

# What an engine's automation may be unable to do, the keys of its `cannot`.
INPUT_METHOD = "input method"  # compose, then commit (ime_commit)
VIRTUAL_KEYBOARD = "virtual keyboard"  # a key with keyCode 229 (virtual_key)
ACCESSIBILITY_TREE = "accessibility tree"  # the tree a screen reader reads (accessibility_tree)


# The folder harness.py is in, for the programs of ours that a browser's
# driver starts outside the tests (chromium_browser.py, webkit_browser.py).
LIB = os.path.dirname(os.path.abspath(harness.__file__))


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def missing(name):
    """Why an engine cannot run here, or None."""
    needed = {"chromium": [CHROMIUM, CHROMEDRIVER], "firefox": [FIREFOX],
              "webkit": [WEBKIT_DRIVER, XVFB]}[name]
    absent = [p for p in needed if not os.access(p, os.X_OK)]
    if absent:
        package = {"chromium": "chromium chromium-driver", "firefox": "firefox-esr",
                   "webkit": "webkit2gtk-driver xvfb"}[name]
        return f"{', '.join(absent)} missing: install {package}"
    try:
        if name == "webkit":
            import gi
            gi.require_version("WebKit2", "4.1")
            from gi.repository import WebKit2  # noqa: F401
        elif name == "firefox":
            import websocket  # noqa: F401
        else:
            import selenium  # noqa: F401
    except (ImportError, ValueError) as error:
        return f"{error}: install " + {"chromium": "python3-selenium",
                                       "firefox": "python3-websocket",
                                       "webkit": "gir1.2-webkit2-4.1 python3-gi"}[name]
    return None


def start(name, profile, preload=PRELOAD, display=None, scale=1, eager=False):
    """An engine by name, started with its own profile folder. `preload` runs
    in every document before the page's scripts. WebKit draws on `display`,
    or on an X server of its own. An `eager` one's navigation and commands
    return at once, not once the page has loaded (page_load_strategy)."""
    cls = ENGINES[name]
    if eager:
        cls = type(cls.__name__, (cls,), {"page_load_strategy": "none"})
    return cls(profile, preload, display, scale)


class WebDriverInput:
    """Keys and clicks as WebDriver input actions, which Firefox's BiDi and
    WebKitWebDriver take alike; each engine sends one source's actions
    (_perform) over its own transport."""

    def _perform(self, source):
        raise NotImplementedError

    def _actions(self, actions, kind="key"):
        source = {"type": kind, "id": kind, "actions": actions}
        if kind == "pointer":
            source["parameters"] = {"pointerType": "mouse"}
        self._perform(source)

    def press(self, *names):
        self._actions(harness.webdriver_key_actions(names))

    def type_text(self, text):
        self._actions(harness.webdriver_text_actions(text))

    def click_at(self, x, y, button=1):
        which = {1: 0, 2: 1, 3: 2}[button]
        self._actions([{"type": "pointerMove", "x": int(round(x)), "y": int(round(y)),
                        "origin": "viewport"},
                       {"type": "pointerDown", "button": which},
                       {"type": "pointerUp", "button": which}], kind="pointer")


class Engine:
    """One browser with a profile of its own. Each engine's class gives,
    over its own automation:
        get(url), refresh()
        run(script, *args), run_async(script, *args)
        press(*names), type_text(text), click_at(x, y, button=1)
        viewport(width, height, scale=1, mobile=False)
        screenshot()            the viewport as PNG bytes
        console()
        requests()              every address the page asked for since the last call
        tabs(), current_tab()   the browser's tabs, by handle
        front(handle), tab_address(handle), close_tabs_but(keep)
        quit()
    and, unless its `cannot` names them, ime_commit, virtual_key and
    accessibility_tree."""

    name = "?"
    # What this engine's automation cannot do (INPUT_METHOD, VIRTUAL_KEYBOARD,
    # ACCESSIBILITY_TREE) -> why; the one table of it for every suite.
    cannot = {}
    # Whether what a preload script writes to the console shows there.
    console_shows_preload = True
    # When a Selenium engine's navigation and commands return: "normal", once
    # the page has loaded; "none", at once (a test that types into a page
    # still loading).
    page_load_strategy = "normal"

    def __init__(self, profile, preload, display, scale):
        self.profile = profile
        self.preload = preload
        self.display = display
        self.scale = scale
        os.makedirs(profile, exist_ok=True)

    def open_page(self, url):
        self.get(url)
        self.wait_ready()

    def wait_ready(self, seconds=30):
        harness.wait_until(lambda: self.run("return 'ready' in document.documentElement.dataset"),
                           seconds, "the decoding core to load")

    @property
    def title(self):
        return self.run("return document.title")

    def value(self, element_id):
        return self.run("return document.getElementById(arguments[0]).value", element_id)

    def click(self, element_id):
        x, y = self.run(
            "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2];", element_id)
        self.click_at(x, y)

    def ime_commit(self, composition, committed):
        """An input method composes, then commits; no key the page decodes."""
        raise NotImplementedError

    def virtual_key(self, text):
        """A virtual keyboard's key: keydown says 229, the text comes after."""
        raise NotImplementedError

    def accessibility_tree(self):
        """Element id -> (role, name, description) as a screen reader finds
        the page's elements."""
        raise NotImplementedError

    def insert_text(self, text):
        """Text inserted into the focused field with no key before it, as a
        paste from the context menu does; the editing command fires the same
        beforeinput and input as a paste, and no key."""
        self.run("document.execCommand('insertText', false, arguments[0])", text)

    def allowed_in_console(self, entry):
        """Whether a console entry is one this engine is known to report for
        every page built as ours is (see Firefox)."""
        return False

    def check_console(self):
        """Fails, naming the engine, on anything its console received from
        the page since the last read that allowed_in_console does not allow."""
        entries = [e for e in self.console() if not self.allowed_in_console(e)]
        if entries:
            raise AssertionError(f"{self.name}'s console:\n" + "\n".join(entries))

    def one_tab(self):
        """Leaves one tab, in front and with the keyboard focus in its page,
        wherever a Tab out of the page left the focus."""
        keep = self.tabs()[0]
        self.close_tabs_but(keep)
        self.front(keep)

    def settle(self):
        """Returns once the page has handled every input event sent so far:
        each engine hands back an input action once it is dispatched, and a
        script run on the page's thread after it finds it handled."""
        self.run("return 0")


# --- Chromium ------------------------------------------------------------------

# Without the background-networking flags Chromium tries to reach its own
# services, which a closed network refuses.
CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
]


class SeleniumEngine(Engine):
    """An engine that Selenium drives (self.driver) through its WebDriver
    server (self.proc), which ends with the tests: navigation and scripts."""

    def _connect(self, driver, name, env, options, connection=lambda url: url):
        """Starts the WebDriver server `driver` on a free port as a harness
        Process, its log in the profile folder, and once it listens opens a
        Selenium session with `options` over connection(its address)."""
        from selenium import webdriver

        port = _free_port()
        self.proc = harness.Process([driver, f"--port={port}"], name=name,
                                    log=os.path.join(self.profile, name + ".log"), env=env)
        try:
            harness.wait_until(lambda: _listening(port), 30, f"{name} to listen",
                               watch=self.proc)
            options.page_load_strategy = self.page_load_strategy
            self.driver = webdriver.Remote(command_executor=connection(f"http://127.0.0.1:{port}"),
                                           options=options)
        except BaseException:
            self.proc.end()
            raise
        # Selenium's own limit for an asynchronous script: the core's longest
        # batch.
        self.driver.set_script_timeout(harness.limit(120))

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.proc.end(30)

    def get(self, url):
        self.driver.get(url)

    def refresh(self):
        self.driver.refresh()

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def run_async(self, script, *args):
        return self.driver.execute_async_script(script, *args)

    def tabs(self):
        return list(self.driver.window_handles)

    def current_tab(self):
        return self.driver.current_window_handle


class Chromium(SeleniumEngine):
    name = "chromium"

    def __init__(self, profile, preload, display, scale):
        super().__init__(profile, preload, display, scale)
        from selenium import webdriver
        from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM_BROWSER
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        options.add_argument("--window-size=1280,800")
        options.add_argument(f"--user-data-dir={profile}")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        # A connection that knows chromedriver's own commands (DevTools').
        self._connect(CHROMEDRIVER, "chromedriver", harness.environment(PYTHONPATH=LIB), options,
                      lambda url: ChromiumRemoteConnection(url, "goog", "chrome"))
        if preload:
            self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": preload})
        if scale != 1:
            self.viewport(1280, 800, scale)

    def cdp(self, command, params=None):
        return self.driver.execute("executeCdpCommand",
                                   {"cmd": command, "params": params or {}})["value"]

    def accessibility_tree(self):
        self.cdp("Accessibility.enable")
        found = {}
        for node in self.cdp("Accessibility.getFullAXTree")["nodes"]:
            if node.get("ignored") or "backendDOMNodeId" not in node:
                continue
            attributes = self.cdp("DOM.describeNode", {
                "backendNodeId": node["backendDOMNodeId"]})["node"].get("attributes", [])
            element_id = dict(zip(attributes[::2], attributes[1::2])).get("id")
            if element_id:
                found[element_id] = tuple(node.get(k, {}).get("value")
                                          for k in ("role", "name", "description"))
        return found

    def _key(self, kind, modifiers, key, code, virtual_key, text=""):
        event = {"type": kind, "modifiers": modifiers, "key": key, "code": code,
                 "windowsVirtualKeyCode": virtual_key, "nativeVirtualKeyCode": virtual_key}
        if text:
            event["text"] = event["unmodifiedText"] = text
        self.cdp("Input.dispatchKeyEvent", event)

    def press(self, *names):
        for key in harness.parse_keys(names):
            modifiers = sum(harness.MODIFIERS[m].devtools for m in key.modifiers)
            if key.named:
                code, virtual_key, text = key.named.code, key.named.virtual_key, key.named.text
            else:
                code, virtual_key = harness.character_code(key.character or "")
                text = "" if key.held("ctrl") or key.held("alt") else key.dom
            # Without text, or as rawKeyDown, a key types nothing.
            self._key("keyDown" if text else "rawKeyDown", modifiers, key.dom, code, virtual_key,
                      text)
            self._key("keyUp", modifiers, key.dom, code, virtual_key)

    def type_text(self, text):
        for character in text:
            code, virtual_key = harness.character_code(character)
            self._key("keyDown", 0, character, code, virtual_key, character)
            self._key("keyUp", 0, character, code, virtual_key)

    def click_at(self, x, y, button=1):
        which = {1: "left", 2: "middle", 3: "right"}[button]
        for kind in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent",
                     {"type": kind, "x": x, "y": y, "button": which, "clickCount": 1})

    def ime_commit(self, composition, committed):
        for end in range(1, len(composition) + 1):
            self.cdp("Input.imeSetComposition",
                     {"text": composition[:end], "selectionStart": end, "selectionEnd": end})
        self.cdp("Input.insertText", {"text": committed})

    def virtual_key(self, text):
        self._key("rawKeyDown", 0, "Unidentified", "", 229)
        self.cdp("Input.insertText", {"text": text})
        self._key("keyUp", 0, "Unidentified", "", 229)

    def insert_text(self, text):
        self.cdp("Input.insertText", {"text": text})

    def viewport(self, width, height, scale=1, mobile=False):
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})

    def screenshot(self):
        return base64.b64decode(self.cdp("Page.captureScreenshot", {"format": "png"})["data"])

    def console(self):
        return [f"{e['level']}: {e['message']}" for e in self.driver.get_log("browser")]

    def requests(self):
        """Every address the page asked for since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def front(self, handle):
        self.driver.switch_to.window(handle)
        self.cdp("Page.bringToFront")

    def tab_address(self, handle):
        for target in self.cdp("Target.getTargets")["targetInfos"]:
            if target["targetId"] == handle and target["url"] not in ("", "about:blank"):
                return target["url"]
        return None

    def close_tabs_but(self, keep):
        for handle in self.driver.window_handles:
            if handle != keep:
                self.cdp("Target.closeTarget", {"targetId": handle})


# --- Firefox ---------------------------------------------------------------------

# A profile that reaches for nothing online and asks nothing at start.
FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "browser.newtabpage.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "browser.tabs.remote.separatedMozillaDomains": "",
    # The page's own console calls are read through BiDi.
    "devtools.console.stdout.content": False,
}


class Firefox(WebDriverInput, Engine):
    name = "firefox"
    cannot = {
        INPUT_METHOD: "Firefox's WebDriver BiDi has no input method to compose with",
        VIRTUAL_KEYBOARD: "Firefox's WebDriver BiDi sends no keyCode 229",
        ACCESSIBILITY_TREE: "Firefox's WebDriver BiDi hands out no accessibility tree",
    }

    def __init__(self, profile, preload, display, scale):
        super().__init__(profile, preload, display, scale)
        with open(os.path.join(profile, "user.js"), "w") as f:
            for key, value in FIREFOX_PREFS.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        port = _free_port()
        self._out_path = os.path.join(profile, "firefox.log")
        # Headless: no display at all.
        env = harness.environment(DISPLAY=None, MOZ_CRASHREPORTER_DISABLE="1")
        self.proc = harness.Process([FIREFOX, "--headless", f"--remote-debugging-port={port}",
                                     "--profile", profile, "--no-remote", "about:blank"],
                                    name="Firefox", log=self._out_path, env=env)
        self._read = 0
        harness.wait_until(lambda: b"WebDriver BiDi listening" in self._output_bytes(), 60,
                           "Firefox's WebDriver BiDi to listen", watch=self.proc)
        self.bidi = bidi.Client(port, ["log.entryAdded", "browsingContext.contextCreated",
                                       "network.beforeRequestSent"])
        self._entries = []
        self._requests = []
        # The tab Firefox starts with never gets the focus in headless mode,
        # nor do its pages get focus events; a tab opened now does.
        self._tabs = {}
        self.one_tab()
        if preload:
            self.bidi.command("script.addPreloadScript",
                              {"functionDeclaration": f"() => {{ {preload} }}"})
        self.viewport(1280, 800, scale)

    def _output_bytes(self):
        with open(self._out_path, "rb") as f:
            return f.read()

    def _drain(self):
        for method, params in self.bidi.events():
            if method == "log.entryAdded":
                self._entries.append(f"{params.get('level')}: {params.get('text')}")
            elif method == "browsingContext.contextCreated" and not params.get("parent"):
                self._tabs[params["context"]] = params.get("url", "")
            elif method == "network.beforeRequestSent":
                self._requests.append(params["request"]["url"])

    def get(self, url):
        self.bidi.command("browsingContext.navigate", {"context": self.context, "url": url,
                                                       "wait": "complete"})

    def refresh(self):
        self.bidi.command("browsingContext.reload", {"context": self.context, "wait": "complete"})

    def run(self, script, *args):
        return self.bidi.call(self.context, f"function () {{ {script}\n}}", args)

    def run_async(self, script, *args):
        return self.bidi.call(
            self.context,
            "function (...args) { return new Promise((done) => {"
            f" (function () {{ {script}\n}}).apply(this, [...args, done]); }}); }}", args)

    def _perform(self, source):
        self.bidi.perform(self.context, source)

    def viewport(self, width, height, scale=1, mobile=False):
        self.bidi.command("browsingContext.setViewport", {
            "context": self.context, "viewport": {"width": width, "height": height},
            "devicePixelRatio": scale})

    def screenshot(self):
        return base64.b64decode(self.bidi.command("browsingContext.captureScreenshot",
                                                  {"context": self.context})["data"])

    def console(self):
        """BiDi's log (the page's console calls and uncaught errors), and the
        engine's own reports about the page, which Firefox prints on its
        output rather than into BiDi's log."""
        self._drain()
        entries, self._entries = self._entries, []
        output = self._output_bytes()
        fresh, self._read = output[self._read:], len(output)
        for line in fresh.decode("utf-8", "replace").splitlines():
            if line.startswith(("JavaScript error:", "JavaScript warning:")):
                where = line.split(":", 1)[1].strip()
                # Firefox's own code (resource:, chrome:) is not the page.
                if not where.startswith(("resource:", "chrome:", "moz-extension:")):
                    entries.append(line)
        return entries

    def requests(self):
        self._drain()
        urls, self._requests = self._requests, []
        return urls

    # The core's C++ exceptions are wasm exceptions in their first, legacy
    # form, which every engine since 2021-2022 runs; the newer try_table form
    # needs Firefox 131, Chromium 137 and Safari 18.4, and Debian 12's
    # emscripten cannot emit it. Firefox reports the legacy form on every
    # compile of the core.
    LEGACY_EXCEPTIONS = ("JavaScript warning: , line 0: The WebAssembly exception handling "
                         "'try' instruction is deprecated")

    # Firefox loads a tab's icon after the page, through the service worker,
    # and reports that load as failed when the page is left before it ends,
    # as the tests leave it the moment the core is ready.
    ICON_CUT_OFF = re.compile(r"error: Failed to load ‘http://127\.0\.0\.1:\d+/icons/[^’]+’\. "
                              r"A ServiceWorker intercepted the request and encountered an "
                              r"unexpected error\.$")

    def allowed_in_console(self, entry):
        return entry.startswith(self.LEGACY_EXCEPTIONS) or bool(self.ICON_CUT_OFF.match(entry))

    def tabs(self):
        self._drain()
        return list(self._tabs)

    def current_tab(self):
        return self.context

    def front(self, handle):
        self.context = handle
        self.bidi.command("browsingContext.activate", {"context": handle})

    def tab_address(self, handle):
        tree = self.bidi.command("browsingContext.getTree", {"root": handle})["contexts"]
        url = tree[0]["url"] if tree else ""
        return None if url in ("", "about:blank") else url

    def one_tab(self):
        # A fresh tab: Firefox gives the focus back to an old one's page only
        # when the user clicks into it.
        old = self.bidi.top_contexts()
        self.context = self.bidi.command("browsingContext.create", {"type": "tab"})["context"]
        self.close_tabs_but(self.context, old)

    def close_tabs_but(self, keep, tabs=None):
        for context in tabs if tabs is not None else self.bidi.top_contexts():
            if context != keep:
                self.bidi.command("browsingContext.close", {"context": context})
        self._drain()
        self._tabs = {keep: ""}

    def quit(self):
        self.bidi.close()
        self.proc.end(30)


# --- WebKit ------------------------------------------------------------------------


class WebKit(WebDriverInput, SeleniumEngine):
    name = "webkit"
    cannot = {
        VIRTUAL_KEYBOARD: "WebKitWebDriver sends no keyCode 229",
        ACCESSIBILITY_TREE: "WebKitWebDriver hands out no accessibility tree",
    }
    # WebKit writes no console message of a user script's.
    console_shows_preload = False
    browser_name = "TrackloreWebKit"  # webkit_browser.NAME
    pid_file = "browser.pid"  # webkit_browser.PID_FILE

    # WebKit preloads a fetch but never hands the preloaded answer to
    # fetch(), so the page's preload of the core is a second download there,
    # which it reports a few seconds after the load.
    UNUSED_PRELOAD = re.compile(r"CONSOLE OTHER WARN The resource \S+/tracklore\.wasm was preloaded "
                                r"using link preload but not used within a few seconds")

    def allowed_in_console(self, entry):
        return bool(self.UNUSED_PRELOAD.match(entry))

    def __init__(self, profile, preload, display, scale):
        super().__init__(profile, preload, display, scale)
        self._xvfb = None
        if display is None:
            display, self._xvfb = harness.start_xvfb()
        self.display = display
        self._console_path = os.path.join(profile, "console.log")
        open(self._console_path, "wb").close()
        self._read = 0
        preload_path = os.path.join(profile, "preload.js")
        with open(preload_path, "w", encoding="utf-8") as f:
            f.write(preload)
        # GTK's own input method, which takes Ctrl+Shift+U and a code point;
        # the browser, which the driver starts, finds harness.py on its path.
        env = harness.environment(
            DISPLAY=display, GDK_BACKEND="x11", GDK_SCALE=str(int(scale)),
            GTK_IM_MODULE="gtk-im-context-simple", LIBGL_ALWAYS_SOFTWARE="1", PYTHONPATH=LIB,
            TRACKLORE_WEBKIT_PROFILE=profile, TRACKLORE_WEBKIT_CONSOLE=self._console_path,
            TRACKLORE_WEBKIT_PRELOAD=preload_path)
        from selenium.webdriver.webkitgtk.options import Options

        options = Options()
        options.binary_location = WEBKIT_BROWSER
        options.add_argument("--automation")
        options.set_capability("browserName", self.browser_name)
        self._connect(WEBKIT_DRIVER, "WebKitWebDriver", env, options)
        # 1280 x 800 screen pixels, which a 1280 x 1024 screen holds at any
        # scale; a larger window the window manager would shrink to fit.
        self.viewport(int(1280 / scale), int(800 / scale), scale)

    def _perform(self, source):
        self.driver.execute("actions", {"actions": [source]})

    def ime_commit(self, composition, committed):
        """GTK's own input method composes a character from its code point:
        Ctrl+Shift+U, the digits, then Space commits. It shows the digits,
        not `composition`, and commits one character a composition."""
        if len(committed) != 1:
            raise ValueError("GTK's input method commits one character at a time")
        self.press("ctrl+shift+u")
        self.type_text(f"{ord(committed):x}")
        self.press("space")

    def viewport(self, width, height, scale=1, mobile=False):
        if scale != self.scale:
            raise ValueError(f"this WebKit draws at scale {self.scale}; start one at {scale}")
        # The browser's window is the page and nothing else.
        self.driver.set_window_rect(width=width, height=height)
        harness.wait_until(lambda: self.run("return [innerWidth, innerHeight]") == [width, height],
                           10, f"a {width} x {height} viewport")

    def screenshot(self):
        return self.driver.get_screenshot_as_png()

    def console(self):
        with open(self._console_path, "rb") as f:
            f.seek(self._read)
            fresh = f.read()
        self._read += len(fresh)
        return [line for line in fresh.decode("utf-8", "replace").splitlines()
                if line.startswith("CONSOLE ")]

    def requests(self):
        """What the document fetched since it loaded, from its own resource
        timing: WebKitWebDriver reports no network events."""
        return self.run("return [location.href].concat("
                        "performance.getEntriesByType('resource').map((e) => e.name))")

    def front(self, handle):
        self.driver.switch_to.window(handle)

    def one_tab(self):
        super().one_tab()
        # The browser's window is a real one, and WebKitWebDriver's switch to
        # it leaves the keyboard with the window that had it: another
        # WebKit's on the same screen, as the window suite's other dpi is.
        # Asked, the browser presents its window, and the window manager
        # makes it the active one.
        if not self._has_focus():
            with open(os.path.join(self.profile, self.pid_file)) as f:
                os.kill(int(f.read()), signal.SIGUSR1)
            harness.wait_until(self._has_focus, 10, "WebKit's window to take the keyboard")

    def _has_focus(self):
        return self.run("return document.hasFocus()")

    def tab_address(self, handle):
        here = self.driver.current_window_handle
        try:
            self.driver.switch_to.window(handle)
            url = self.driver.current_url
        finally:
            self.driver.switch_to.window(here)
        return None if url in ("", "about:blank") else url

    def close_tabs_but(self, keep):
        for handle in self.driver.window_handles:
            if handle != keep:
                self.driver.switch_to.window(handle)
                self.driver.close()
        self.driver.switch_to.window(keep)

    def quit(self):
        try:
            super().quit()
        finally:
            if self._xvfb is not None:
                self._xvfb.end(30)


ENGINES = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
