"""The idle memory of the Qt window beside the bare Qt window, on X11 and on
Wayland: resident size, proportional size (each shared page divided among
the processes that map it) and private memory, from the kernel's
smaps_rollup, a second after the window shows. Figures only.

    /usr/bin/python3 bench/window/memory.py <build folder> [starts, 5 by default]

X11 is a private Xvfb with no window manager, as bench/window/run.sh takes
its figures; Wayland a headless sway beside it, as the window suite runs it.
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The window suite's sessions, outside pytest.
sys.path[:0] = [os.path.join(HERE, "..", "..", "tests", folder) for folder in ("window", "lib")]

from harness import end_processes, wait_until  # noqa: E402
from session import XSession  # noqa: E402
from wayland_session import SwaySession  # noqa: E402

FIELDS = {"Rss": "resident", "Pss": "proportional", "Private": "private"}


def rollup(pid):
    """smaps_rollup's sizes in kB: Rss, Pss, and Private (clean and dirty)."""
    sizes = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if rest.strip().endswith("kB"):
                sizes[key] = int(rest.split()[0])
    return {"Rss": sizes["Rss"], "Pss": sizes["Pss"],
            "Private": sizes["Private_Clean"] + sizes["Private_Dirty"]}


def measure(program, env, shown):
    proc = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: proc.poll() is None and shown(proc.pid), 30,
                   f"{os.path.basename(program)}'s window")
        # Left alone for a second, as window_startup reads its figure.
        time.sleep(1)
        return rollup(proc.pid)
    finally:
        end_processes([proc])


def main():
    build = sys.argv[1]
    starts = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    programs = {"bare Qt window": os.path.join(build, "bench", "window", "bare_window"),
                "Tracklore": os.path.join(build, "ui", "qt", "tracklore")}
    wayland_input = os.path.join(build, "tests", "lib", "wayland_input")
    missing = [what for what, there in (("sway", shutil.which("sway")),
                                        ("tests/lib/wayland_input", os.access(wayland_input,
                                                                              os.X_OK)))
               if not there]
    x = XSession(window_manager=False, bus=False).start()
    sway = None
    try:
        platforms = {"X11": (x.env, lambda pid: x.x.viewable_windows(pid))}
        if not missing:
            sway = SwaySession(x, wayland_input).start()
            platforms["Wayland"] = (sway.env,
                                    lambda pid: (sway.view(pid) or {}).get("visible"))
        figures = {}
        for platform, (env, shown) in platforms.items():
            for name, program in programs.items():
                measure(program, env, shown)  # fills the caches; not counted
                runs = [measure(program, env, shown) for _ in range(starts)]
                figures[platform, name] = {k: statistics.median(r[k] for r in runs)
                                           for k in FIELDS}
    finally:
        if sway:
            sway.stop()
        x.stop()

    mb = lambda kb: f"{kb / 1024:.1f} MB"
    print(f"Idle memory: medians of {starts} starts each")
    print(f"{'':26} {'bare Qt window':>15} {'Tracklore':>11} {'ratio':>7}")
    for platform in platforms:
        for key, label in FIELDS.items():
            bare = figures[platform, "bare Qt window"][key]
            ours = figures[platform, "Tracklore"][key]
            print(f"{platform + ', ' + label:26} {mb(bare):>15} {mb(ours):>11} "
                  f"{ours / bare:7.2f}")
    if missing:
        print(f"No Wayland figures: {', '.join(missing)} missing")
        return 0
    print("Wayland against X11, ratio (aim: resident at most 1.2):")
    for name in programs:
        ratios = ", ".join(f"{label} {figures['Wayland', name][key] / figures['X11', name][key]:.2f}"
                           for key, label in FIELDS.items())
        print(f"  {name}: {ratios}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
