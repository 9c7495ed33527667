#!/usr/bin/python3
"""Figures of the web page in each engine (Chromium, Firefox ESR, WebKitGTK;
tests/web/engines.py) beside the form-only page: the same HTML and CSS with
no script, made from the built site. For each: first contentful paint and
ready (the core loaded) on a cold load (a fresh profile) and on a warm one
(a reload, the service worker and the engine's caches in place), and the
time from a key to the lines handled and to the frame after, p50 and p99.
Then a first visit over a slow network (SLOW: every answer waits its
latency, and all answers share the bandwidth, page and service worker
alike): first contentful paint, ready, the service worker in control, and
the bytes the server sent (headers and bodies) by then. Prints the figures
and asserts nothing.

    web_bench.py <site folder> [keys a page] [engine...]
"""

import os
import pathlib
import re
import shutil
import statistics
import sys
import tempfile
import threading
import time

# Outside pytest, which puts them on the path from tests/pytest.ini: the
# engines and the page's server, and the harness they stand on.
TESTS = pathlib.Path(__file__).resolve().parents[2] / "tests"
sys.path[:0] = [str(TESTS / "web"), str(TESTS / "lib")]
import engines  # noqa: E402
from harness import wait_until  # noqa: E402
import webpage  # noqa: E402

MODEL = "ST3500418AS"

# Before any script of the page: when it became ready, and for each key the
# time from the key event to the end of its handlers (the area holds the
# lines) and to the frame after (the lines are drawn).
PROBE = """
window.__bench = { ready: null, controlled: null, keys: [] };
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    window.__bench.controlled = performance.now();
  });
}
new MutationObserver((_, observer) => {
  if (document.documentElement && 'ready' in document.documentElement.dataset) {
    window.__bench.ready = performance.now();
    observer.disconnect();
  }
}).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-ready'] });
addEventListener('keydown', (event) => {
  const key = { start: event.timeStamp, handled: null, drawn: null };
  window.__bench.keys.push(key);
  addEventListener('keydown', () => { key.handled = performance.now(); }, { once: true });
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { key.drawn = performance.now(); };
    channel.port2.postMessage(null);
  });
}, { capture: true });
"""

PAINT = """
const done = arguments[0];
const found = () => performance.getEntriesByName('first-contentful-paint')[0];
if (found()) { done(found().startTime); return; }
new PerformanceObserver(() => { if (found()) done(found().startTime); })
  .observe({ type: 'paint', buffered: true });
"""


def form_only(site, folder):
    """The site's page and style sheet with the script left out."""
    folder.mkdir()
    html = (site / "index.html").read_text(encoding="utf-8")
    (folder / "index.html").write_text(re.sub(r"<script [^>]*></script>\n", "", html),
                                       encoding="utf-8")
    for name in ("form1.css", "manifest.webmanifest"):
        shutil.copy(site / name, folder / name)
    shutil.copytree(site / "icons", folder / "icons")
    return folder


# A phone's slow network: each answer waits this long before its first byte,
# and every answer's bytes share this many a second.
SLOW = {"latency_s": 0.4, "bytes_per_s": 400_000 // 8}


class SlowLink:
    """The one link every answer of a server goes over, and what went: each
    answer's path and bytes, headers and body."""

    def __init__(self, latency_s, bytes_per_s):
        self.latency_s = latency_s
        self.bytes_per_s = bytes_per_s
        self.answers = []
        self._free = 0.0  # when the link has sent everything asked of it
        self._lock = threading.Lock()

    def send(self, out, data, answer):
        for start in range(0, len(data), 1460):
            chunk = data[start:start + 1460]
            with self._lock:
                begin = max(time.monotonic(), self._free)
                self._free = begin + len(chunk) / self.bytes_per_s
                answer[1] += len(chunk)
                until = self._free
            time.sleep(max(0.0, until - time.monotonic()))
            out.write(chunk)

    def sent(self):
        """Bytes in all, answers, and bytes with each path's first answer only."""
        with self._lock:
            answers = [tuple(a) for a in self.answers]
        first = {}
        for path, size in answers:
            first.setdefault(path, size)
        return sum(size for _, size in answers), len(answers), sum(first.values())


def slow_handler(link):
    class Slow(webpage.Handler):
        def handle(self):
            try:
                super().handle()
            except (BrokenPipeError, ConnectionResetError):
                pass  # the browser went, or gave up on an answer it no longer needs

        def send_head(self):
            self._answer = [self.path.split("?")[0], 0]
            with link._lock:
                link.answers.append(self._answer)
            time.sleep(link.latency_s)
            return super().send_head()

        def flush_headers(self):
            if getattr(self, "_headers_buffer", None):
                link.send(self.wfile, b"".join(self._headers_buffer), self._answer)
                self._headers_buffer = []

        def copyfile(self, source, outputfile):
            link.send(outputfile, source.read(), self._answer)
    return Slow


def first_visit(name, folder, scripted):
    """A cold first visit over the slow link: first paint, ready, the worker
    in control (ms from the navigation's start) and the bytes sent."""
    link = SlowLink(**SLOW)
    server = webpage.Server(folder, slow_handler(link))
    profile = tempfile.mkdtemp(prefix=f"tracklore-bench-{name}-first-")
    engine = engines.start(name, profile, preload=PROBE)
    try:
        engine.get(server.url)
        paint, ready = load(engine, scripted)
        controlled = None
        if scripted:
            controlled = wait_until(lambda: engine.run("return window.__bench.controlled"), 60,
                                    "the service worker to take control")
        else:
            engine.run_async("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
        sent, answers, once = link.sent()
    finally:
        engine.quit()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
    return {
        "slow first visit: first contentful paint, ms": paint,
        "slow first visit: ready, ms": ready,
        "slow first visit: worker in control, ms": controlled,
        "slow first visit: requests": answers,
        "slow first visit: bytes sent": sent,
        "slow first visit: bytes, each file once": once,
    }


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def load(engine, scripted):
    paint = engine.run_async(PAINT)
    if scripted:
        engine.wait_ready()
        wait_until(lambda: engine.run("return window.__bench.ready !== null"), 20,
                   "the probe to see the page ready")
        return paint, engine.run("return window.__bench.ready")
    return paint, None


def measure(name, folder, keys, scripted):
    server = webpage.Server(folder)
    profile = tempfile.mkdtemp(prefix=f"tracklore-bench-{name}-")
    engine = engines.start(name, profile, preload=PROBE)
    try:
        engine.get(server.url)
        cold = load(engine, scripted)
        warm = []
        for _ in range(5):
            engine.refresh()
            warm.append(load(engine, scripted))
        engine.click("Edit1")
        for i in range(keys):
            if i and i % len(MODEL) == 0:
                engine.press("ctrl+a")
            engine.type_text(MODEL[i % len(MODEL)])
        wait_until(lambda: engine.run(
            "return window.__bench.keys.every((k) => k.drawn !== null)"), 20, "every key drawn")
        samples = engine.run("return window.__bench.keys")
    finally:
        engine.quit()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
    handled = [k["handled"] - k["start"] for k in samples if k["handled"] is not None]
    drawn = [k["drawn"] - k["start"] for k in samples]
    median = statistics.median
    return {
        "cold: first contentful paint, ms": cold[0],
        "cold: ready, ms": cold[1],
        "warm: first contentful paint (median of 5), ms": median(p for p, _ in warm),
        "warm: ready (median of 5), ms": median(r for _, r in warm) if scripted else None,
        "warm: ready after first paint (median), ms":
            median(r - p for p, r in warm) if scripted else None,
        "key to lines handled p50, ms": percentile(handled, 0.5) if handled else None,
        "key to lines handled p99, ms": percentile(handled, 0.99) if handled else None,
        "key to frame drawn p50, ms": percentile(drawn, 0.5),
        "key to frame drawn p99, ms": percentile(drawn, 0.99),
    }


def cell(value):
    return f"{value:10.1f}" if value is not None else f"{'-':>10}"


def main():
    site = pathlib.Path(sys.argv[1])
    keys = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    names = sys.argv[3:] or list(engines.NAMES)
    print(f"Web page figures, {keys} keys a page, on {os.cpu_count()} cores; "
          "the core is compiled by streaming (WebAssembly.compileStreaming); "
          f"the slow network: {SLOW['latency_s'] * 1000:.0f} ms a request, "
          f"{SLOW['bytes_per_s'] * 8 // 1000} kbit/s shared")
    with tempfile.TemporaryDirectory() as scratch:
        bare = form_only(site, pathlib.Path(scratch) / "form-only")
        for name in names:
            why = engines.missing(name)
            if why:
                print(f"\n{name}: not measured ({why})")
                continue
            page = measure(name, site, keys, scripted=True)
            plain = measure(name, bare, keys, scripted=False)
            page.update(first_visit(name, site, scripted=True))
            plain.update(first_visit(name, bare, scripted=False))
            print(f"\n{name:47} {'page':>10} {'form only':>10}")
            for figure in page:
                print(f"{figure:47} {cell(page[figure])} {cell(plain[figure])}")
            ratio = page["cold: first contentful paint, ms"] / plain["cold: first contentful paint, ms"]
            warm = (page["warm: first contentful paint (median of 5), ms"]
                    / plain["warm: first contentful paint (median of 5), ms"])
            print(f"{'first paint, page / form only, cold and warm':47} {ratio:10.2f} {warm:10.2f}")
            slow = "slow first visit: "
            print(f"{slow + 'ready / first paint':47} "
                  f"{page[slow + 'ready, ms'] / page[slow + 'first contentful paint, ms']:10.2f}")
            print(f"{slow + 'bytes sent / each file once':47} "
                  f"{page[slow + 'bytes sent'] / page[slow + 'bytes, each file once']:10.2f}")


if __name__ == "__main__":
    main()
