#!/usr/bin/python3
"""A WebKitGTK browser for WebKitWebDriver to drive, in place of MiniBrowser:
a window that is nothing but the page, so that its size is the page's
viewport at any width, with a profile folder of its own, scripts that run
before the page's own, and the engine's console written out, which
MiniBrowser under automation keeps to itself.

On SIGUSR1 it presents its window, which the window manager then makes the
active one, with the keyboard: WebKitWebDriver's switch to a window leaves
the keyboard where it was, with another browser's window on the same
screen, say. It writes its pid to browser.pid in the profile folder.

WebKitWebDriver starts it with --automation. From the environment:
    PYTHONPATH                 tests/lib, for harness.py
    TRACKLORE_WEBKIT_PROFILE   the profile folder (kept data, caches)
    TRACKLORE_WEBKIT_CONSOLE   the file the console's messages go to
    TRACKLORE_WEBKIT_PRELOAD   a file of script run first in every document
    TRACKLORE_WEBKIT_SETTINGS  optional: JSON, WebKit settings by property name
                               ("minimum-font-size"), and "zoom-level" for
                               the page's zoom
"""

import json
import os
import signal
import sys

import gi

# tests/lib, on the PYTHONPATH engines.py gives WebKitWebDriver.
from harness import die_with_parent

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

# What the session asks for as browserName: WebKitWebDriver refuses a
# browser whose application name is another.
NAME = "TrackloreWebKit"
# Where in the profile folder it writes its pid.
PID_FILE = "browser.pid"
# GTK's scale, by which every window's pixels are the screen's.
SCALE = int(os.environ.get("GDK_SCALE", "1"))


class Browser:
    def __init__(self, profile, preload, settings):
        data = WebKit2.WebsiteDataManager(base_data_directory=os.path.join(profile, "data"),
                                          base_cache_directory=os.path.join(profile, "cache"))
        self.context = WebKit2.WebContext.new_with_website_data_manager(data)
        self.context.set_automation_allowed(True)
        self.context.connect("automation-started", self._automation_started)
        self.content = WebKit2.UserContentManager()
        if preload:
            with open(preload, encoding="utf-8") as f:
                self.content.add_script(WebKit2.UserScript.new(
                    f.read(), WebKit2.UserContentInjectedFrames.TOP_FRAME,
                    WebKit2.UserScriptInjectionTime.START, None, None))
        self.zoom = settings.pop("zoom-level", 1.0)
        self.settings = WebKit2.Settings(enable_write_console_messages_to_stdout=True,
                                         enable_developer_extras=True)
        for name, value in settings.items():
            self.settings.set_property(name, value)
        self.windows = []

    def _automation_started(self, context, session):
        info = WebKit2.ApplicationInfo()
        info.set_name(NAME)
        info.set_version(WebKit2.get_major_version(), WebKit2.get_minor_version(),
                         WebKit2.get_micro_version())
        session.set_application_info(info)
        session.connect("create-web-view", lambda _session: self.new_view())

    def new_view(self, related=None):
        if related is None:
            view = WebKit2.WebView(web_context=self.context, user_content_manager=self.content,
                                   settings=self.settings, is_controlled_by_automation=True)
        else:
            view = WebKit2.WebView(related_view=related, user_content_manager=self.content,
                                   settings=self.settings, is_controlled_by_automation=True)
        view.set_zoom_level(self.zoom)
        # A link with target=_blank opens a window of its own, as a tab.
        view.connect("create", lambda v, _action: self.new_view(related=v))
        view.connect("ready-to-show", lambda v: (v.get_toplevel().show_all(),
                                                  v.get_toplevel().present()))
        view.connect("close", lambda v: v.get_toplevel().destroy())
        window = Gtk.Window()
        # No frame either: the window manager then has nothing to add, and a
        # window as wide as the screen still fits it, as a viewport of 640 CSS
        # pixels on a 1280-pixel screen does at scale 2.
        window.set_decorated(False)
        window.set_default_size(1280 // SCALE, 800 // SCALE)
        window.add(view)
        window.connect("destroy", self._closed)
        self.windows.append(window)
        if related is None:
            window.show_all()
            window.present()
        return view

    def _closed(self, window):
        self.windows.remove(window)
        if not self.windows:
            Gtk.main_quit()

    def present(self):
        """Its windows in front, the newest last: the one window a tab of
        its own leaves (engines.WebKit.one_tab) takes the keyboard."""
        for window in self.windows:
            window.present()
        return GLib.SOURCE_CONTINUE


def write_console_to(path):
    """WebKit writes the console on the standard error its processes
    inherit from this one, among GTK's own messages."""
    out = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    os.dup2(out, 2)
    os.close(out)


def main():
    if "--automation" not in sys.argv[1:]:
        sys.exit("webkit_browser.py runs under WebKitWebDriver only (--automation)")
    # Ended with the driver, however that ends.
    die_with_parent()
    console = os.environ.get("TRACKLORE_WEBKIT_CONSOLE")
    if console:
        write_console_to(console)
    profile = os.environ["TRACKLORE_WEBKIT_PROFILE"]
    browser = Browser(profile, os.environ.get("TRACKLORE_WEBKIT_PRELOAD"),
                      json.loads(os.environ.get("TRACKLORE_WEBKIT_SETTINGS") or "{}"))
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, browser.present)
    with open(os.path.join(profile, PID_FILE), "w") as f:
        f.write(str(os.getpid()))
    Gtk.main()


if __name__ == "__main__":
    main()
