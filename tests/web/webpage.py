"""The site served from 127.0.0.1 and driven in headless Chromium.

A static server of our own on a free port, a Chromium of Debian's through
Selenium and chromium-driver, and keys as trusted DevTools input events, which
reach the page as a user's keys do.
"""

import functools
import http.server
import json
import os
import shutil
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# Without the background-networking flags Chromium tries to reach its own
# services, which a closed network refuses.
CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
    }

    def log_message(self, *args):
        pass


class Server:
    """Serves a folder on 127.0.0.1 at a free port until stopped."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=str(folder))
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = f"http://127.0.0.1:{self._httpd.server_address[1]}"
        self.url = self.origin + "/"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join()


def copy_site(site, folder):
    """The built site, copied where a test may replace it."""
    if os.path.exists(folder):
        shutil.rmtree(folder)
    shutil.copytree(site, folder)
    return folder


def wait_for(condition, what, timeout=20.0):
    """Waits until condition() is true; fails saying what did not happen."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


def start_chromium(width=1280, height=800, profile=None):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS:
        options.add_argument(flag)
    options.add_argument(f"--window-size={width},{height}")
    options.add_argument(f"--user-data-dir={profile or tempfile.mkdtemp(prefix='tracklore-chromium-')}")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.set_script_timeout(120)
    return driver


# --- Keys ------------------------------------------------------------------

# DevTools' key: (key, code, Windows virtual key, text typed).
_NAMED_KEYS = {
    "Return": ("Enter", "Enter", 13, "\r"),
    "BackSpace": ("Backspace", "Backspace", 8, ""),
    "Escape": ("Escape", "Escape", 27, ""),
    "Tab": ("Tab", "Tab", 9, ""),
    "Home": ("Home", "Home", 36, ""),
    "End": ("End", "End", 35, ""),
    "Delete": ("Delete", "Delete", 46, ""),
    "Left": ("ArrowLeft", "ArrowLeft", 37, ""),
    "Right": ("ArrowRight", "ArrowRight", 39, ""),
    "Up": ("ArrowUp", "ArrowUp", 38, ""),
    "Down": ("ArrowDown", "ArrowDown", 40, ""),
    "Shift_L": ("Shift", "ShiftLeft", 16, ""),
    "Control_L": ("Control", "ControlLeft", 17, ""),
    "Alt_L": ("Alt", "AltLeft", 18, ""),
}
_NAMED_KEYS["F4"] = ("F4", "F4", 115, "")
_MODIFIERS = {"alt": 1, "ctrl": 2, "meta": 4, "shift": 8}
# xdotool's names of punctuation keys: (character, code, Windows virtual key).
_PUNCTUATION = {
    "space": (" ", "Space", 32),
    "minus": ("-", "Minus", 189),
    "equal": ("=", "Equal", 187),
    "bracketleft": ("[", "BracketLeft", 219),
    "bracketright": ("]", "BracketRight", 221),
    "backslash": ("\\", "Backslash", 220),
    "semicolon": (";", "Semicolon", 186),
    "apostrophe": ("'", "Quote", 222),
    "grave": ("`", "Backquote", 192),
    "comma": (",", "Comma", 188),
    "period": (".", "Period", 190),
    "slash": ("/", "Slash", 191),
}


def _character_key(character):
    """DevTools' key for a character typed on a US keyboard, or for a
    punctuation key by xdotool's name."""
    if character in _PUNCTUATION:
        return _PUNCTUATION[character]
    for punctuation in _PUNCTUATION.values():
        if character == punctuation[0]:
            return punctuation
    if character.isascii() and character.isalpha():
        return character, "Key" + character.upper(), ord(character.upper())
    if character.isascii() and character.isdigit():
        return character, "Digit" + character, ord(character)
    if character == " ":
        return " ", "Space", 32
    return character, "", 0


def _dispatch(driver, kind, modifiers, key, code, virtual_key, text):
    event = {"type": kind, "modifiers": modifiers, "key": key, "code": code,
             "windowsVirtualKeyCode": virtual_key, "nativeVirtualKeyCode": virtual_key}
    if text:
        event["text"] = text
        event["unmodifiedText"] = text
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", event)


def press(driver, name):
    """One key, as xdotool names it: 'a', 'Return', 'ctrl+a', 'shift+Tab'."""
    *mods, key_name = name.split("+") if name != "+" else ["+"]
    modifiers = sum(_MODIFIERS[m.lower()] for m in mods)
    if key_name in _NAMED_KEYS:
        key, code, virtual_key, text = _NAMED_KEYS[key_name]
    else:
        key, code, virtual_key = _character_key(key_name)
        if modifiers & _MODIFIERS["shift"] and key.isalpha():
            key = key.upper()
        text = "" if modifiers & (_MODIFIERS["ctrl"] | _MODIFIERS["alt"]) else key
    _dispatch(driver, "keyDown" if text else "rawKeyDown", modifiers, key, code, virtual_key, text)
    _dispatch(driver, "keyUp", modifiers, key, code, virtual_key, "")


def type_text(driver, text):
    """Types each character as a key press that carries it."""
    for character in text:
        key, code, virtual_key = _character_key(character)
        _dispatch(driver, "keyDown", 0, key, code, virtual_key, character)
        _dispatch(driver, "keyUp", 0, key, code, virtual_key, "")


def virtual_key(driver, text):
    """A virtual keyboard's key: keydown says 229, the text comes after."""
    _dispatch(driver, "rawKeyDown", 0, "Unidentified", "", 229, "")
    driver.execute_cdp_cmd("Input.insertText", {"text": text})
    _dispatch(driver, "keyUp", 0, "Unidentified", "", 229, "")


def ime_commit(driver, composition, committed):
    """An input method composes, then commits; no key reaches the page."""
    for end in range(1, len(composition) + 1):
        driver.execute_cdp_cmd("Input.imeSetComposition", {
            "text": composition[:end], "selectionStart": end, "selectionEnd": end})
    driver.execute_cdp_cmd("Input.insertText", {"text": committed})


# --- Reading the page ------------------------------------------------------

def open_page(driver, url):
    driver.get(url)
    wait_ready(driver)


def wait_ready(driver):
    wait_for(lambda: driver.execute_script("return 'ready' in document.documentElement.dataset"),
             "the decoding core to load")


def value(driver, element_id):
    return driver.execute_script("return document.getElementById(arguments[0]).value", element_id)


def code_units(text):
    """A JS string as Selenium hands it back, as its UTF-16 code units."""
    return list(text.encode("utf-16-le", "surrogatepass").hex(" ", 2).split()) if text else []


def browser_log(driver):
    return driver.get_log("browser")


def requests(driver):
    """Every address the page asked for since the last call."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    return urls
