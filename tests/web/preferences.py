"""An engine started with a user's preferences in its profile, as each
engine keeps them: Chromium's profile preferences (Default/Preferences),
Firefox's prefs.js (read before the user.js engines.py writes), WebKit's
settings, which tests/web/webkit_browser.py takes from its environment, and
the environment itself (GTK_THEME). Preferences by engine:

    {"chromium": {"webkit.webprefs.minimum_font_size": 24},
     "firefox": {"font.minimum-size.zh-CN": 24},
     "webkit": {"minimum-font-size": 24}, "webkit-env": {"GTK_THEME": "Adwaita:dark"}}

An engine with no entry gets none. Chromium takes its scheme as DevTools'
emulated media features instead ("chromium-media").
"""

import contextlib
import json
import os

import engines


def _chromium(profile, prefs):
    tree = {}
    for dotted, value in prefs.items():
        *path, last = dotted.split(".")
        node = tree
        for key in path:
            node = node.setdefault(key, {})
        node[last] = value
    os.makedirs(os.path.join(profile, "Default"), exist_ok=True)
    with open(os.path.join(profile, "Default", "Preferences"), "w") as f:
        json.dump(tree, f)


def _firefox(profile, prefs):
    os.makedirs(profile, exist_ok=True)
    with open(os.path.join(profile, "prefs.js"), "w") as f:
        for key, value in prefs.items():
            f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")


def start(name, profile, by_engine, monkeypatch, scale=1):
    """engines.start with the preferences `by_engine` gives this engine."""
    prefs = by_engine.get(name, {})
    if name == "chromium":
        _chromium(profile, prefs)
    elif name == "firefox":
        _firefox(profile, prefs)
    elif name == "webkit":
        monkeypatch.setenv("TRACKLORE_WEBKIT_SETTINGS", json.dumps(prefs))
        for key, value in by_engine.get("webkit-env", {}).items():
            monkeypatch.setenv(key, value)
    return engines.start(name, profile, preload=engines.PRELOAD, scale=scale)


@contextlib.contextmanager
def page_with(name, profile, by_engine, monkeypatch, url, width=1280, height=800, scale=1,
              mobile=False):
    """The page loaded in a viewport of width x height CSS pixels (engines'
    viewport) in an engine started for that scale with its preferences; its
    console must receive nothing meanwhile."""
    engine = start(name, profile, by_engine, monkeypatch, scale)
    try:
        if name == "chromium" and "chromium-media" in by_engine:
            engine.cdp("Emulation.setEmulatedMedia", {"features": by_engine["chromium-media"]})
        engine.viewport(width, height, scale, mobile)
        engine.open_page(url)
        yield engine
        engine.check_console()
    finally:
        engine.quit()


def show_a_model(page, screenshot):
    """A model decoded, the focus out of the way of the picture, and the
    page's screenshot written to the path `screenshot`."""
    page.click("Edit1")
    page.type_text("ST3500418AS")
    page.press("Return")
    page.run("document.activeElement.blur()")
    screenshot.write_bytes(page.screenshot())
