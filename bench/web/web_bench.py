#!/usr/bin/python3
"""Figures of the web page beside a bare page with the same two controls,
in headless Chromium: page load to ready, first key to lines shown, per key
p50 and p99, and the bytes each page transfers, plain and gzipped. Prints the
figures and asserts nothing.

    web_bench.py <site folder> [keys per page]
"""

import gzip
import os
import pathlib
import statistics
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
import webpage  # noqa: E402

BARE = pathlib.Path(__file__).resolve().parent / "bare"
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


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def files_of(folder):
    return sorted(p for p in pathlib.Path(folder).rglob("*") if p.is_file())


def measure(folder, keys):
    server = webpage.Server(folder)
    driver = webpage.start_chromium(profile=tempfile.mkdtemp(prefix="tracklore-bench-"))
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        driver.execute_cdp_cmd("Network.enable", {})
        loads = []
        for visit in range(6):
            if visit == 0:
                driver.get(server.url)
            else:
                driver.refresh()
            webpage.wait_ready(driver)
            webpage.wait_for(lambda: driver.execute_script("return window.__bench.ready !== null"),
                             "the probe to see the page ready")
            loads.append(driver.execute_script("return window.__bench.ready"))
            if visit == 0:
                transferred = driver.execute_script(
                    "return performance.getEntriesByType('navigation').concat("
                    "performance.getEntriesByType('resource')).reduce((s, e) => s + e.transferSize, 0)")
        driver.execute_script("document.getElementById('Edit1').focus()")
        for i in range(keys):
            if i and i % len(MODEL) == 0:
                webpage.press(driver, "ctrl+a")
            webpage.type_text(driver, MODEL[i % len(MODEL)])
        webpage.wait_for(lambda: driver.execute_script(
            "return window.__bench.keys.every((k) => k.drawn !== null)"), "every key drawn")
        samples = driver.execute_script("return window.__bench.keys")
    finally:
        driver.quit()
        server.stop()
    handled = [k["handled"] - k["start"] for k in samples]
    drawn = [k["drawn"] - k["start"] for k in samples]
    return {
        "first load to ready, ms": loads[0],
        "reload to ready (median of 5), ms": statistics.median(loads[1:]),
        "first key to lines in the area, ms": handled[0],
        "first key to lines drawn, ms": drawn[0],
        "per key to lines in the area p50, ms": percentile(handled, 0.5),
        "per key to lines in the area p99, ms": percentile(handled, 0.99),
        "per key to lines drawn p50, ms": percentile(drawn, 0.5),
        "per key to lines drawn p99, ms": percentile(drawn, 0.99),
        "bytes transferred on the first load": transferred,
        "bytes of the files, plain": sum(p.stat().st_size for p in files_of(folder)),
        "bytes of the files, gzipped -9": sum(len(gzip.compress(p.read_bytes(), 9, mtime=0))
                                              for p in files_of(folder)),
    }


def main():
    site = sys.argv[1]
    keys = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    print(f"Web page figures, {keys} keys a page, headless Chromium on {os.cpu_count()} cores")
    print("Files of the site, plain and gzipped -9 bytes:")
    for path in files_of(site):
        data = path.read_bytes()
        print(f"  {path.relative_to(site)!s:40} {len(data):7} {len(gzip.compress(data, 9, mtime=0)):7}")
    page = measure(site, keys)
    bare = measure(BARE, keys)
    print(f"{'':45} {'page':>10} {'bare page':>10}")
    for name in page:
        print(f"{name:45} {page[name]:10.1f} {bare[name]:10.1f}")


if __name__ == "__main__":
    main()
