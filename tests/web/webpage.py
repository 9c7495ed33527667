"""The site served from 127.0.0.1 by a static server of our own on a free
port, for the engines (engines.py) to load, and what is read from the page
by every suite that loads it."""

import functools
import http.server
import os
import shutil
import threading

# Each control's place within Form1 and its font size in CSS pixels: the
# box it draws in, less the padding that makes a link a larger target.
PLACES = """
const form = document.getElementById('Form1').getBoundingClientRect();
const out = {};
for (const id of arguments[0]) {
  const element = document.getElementById(id);
  const r = element.getBoundingClientRect();
  const s = getComputedStyle(element);
  const [top, bottom] = element.tagName === 'A'
    ? [parseFloat(s.paddingTop), parseFloat(s.paddingBottom)] : [0, 0];
  out[id] = [[r.left - form.left, r.top - form.top + top, r.width, r.height - top - bottom],
             parseFloat(s.fontSize)];
}
return out;
"""


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
    }

    def log_message(self, *args):
        pass

    def send_head(self):
        # Every answer whole, never "not modified": this server dates files
        # to the second, and a test replaces the site within one, or with a
        # build made earlier than the one the browser has cached.
        del self.headers["If-Modified-Since"]
        return super().send_head()


# For a server that answers otherwise (paced, or holding a file back).
Handler = _QuietHandler


class Server:
    """Serves a folder on 127.0.0.1 at a free port until stopped, with
    `handler`, a Handler of its own if given."""

    def __init__(self, folder, handler=Handler):
        handler = functools.partial(handler, directory=str(folder))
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


