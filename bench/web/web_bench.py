#!/usr/bin/python3
"""Figures of the web page in each engine (Chromium, Firefox ESR, WebKitGTK;
tests/web/engines.py) beside the form-only page: the same HTML and CSS with
no script, made from the built site. For each: first contentful paint and
ready (the core loaded) on a cold load (a fresh profile) and on a warm one
(a reload, the service worker and the engine's caches in place), and the
time from a key to the lines handled and to the frame after, p50 and p99.
Prints the figures and asserts nothing.

    web_bench.py <site folder> [keys a page] [engine...]
"""

import os
import pathlib
import re
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
import engines  # noqa: E402
from harness import wait_until  # noqa: E402  (engines puts tests/lib on the path)
import webpage  # noqa: E402

MODEL = "ST3500418AS"

# Before any script of the page: when it became ready, and for each key the
# time from the key event to the end of its handlers (the area holds the
# lines) and to the frame after (the lines are drawn).
PROBE = """
window.__bench = { ready: null, keys: [] };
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
    shutil.copy(site / "form1.css", folder / "form1.css")
    shutil.copytree(site / "icons", folder / "icons")
    return folder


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
          "the core is compiled by streaming (WebAssembly.compileStreaming)")
    with tempfile.TemporaryDirectory() as scratch:
        bare = form_only(site, pathlib.Path(scratch) / "form-only")
        for name in names:
            why = engines.missing(name)
            if why:
                print(f"\n{name}: not measured ({why})")
                continue
            page = measure(name, site, keys, scripted=True)
            plain = measure(name, bare, keys, scripted=False)
            print(f"\n{name:47} {'page':>10} {'form only':>10}")
            for figure in page:
                print(f"{figure:47} {cell(page[figure])} {cell(plain[figure])}")
            ratio = page["cold: first contentful paint, ms"] / plain["cold: first contentful paint, ms"]
            warm = (page["warm: first contentful paint (median of 5), ms"]
                    / plain["warm: first contentful paint (median of 5), ms"])
            print(f"{'first paint, page / form only, cold and warm':47} {ratio:10.2f} {warm:10.2f}")


if __name__ == "__main__":
    main()
