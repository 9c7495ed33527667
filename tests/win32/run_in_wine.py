"""Runs one Windows test program under Wine, on a private X server (Xvfb)
and in a Wine prefix made afresh, and exits with the program's exit code.
Everything started here is ended by its pid, and the prefix removed, however
the run ends.

usage: run_in_wine.py PROGRAM.exe [ARGUMENT...]
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

# No Mono and no Gecko (Wine would offer to download them), no menu entries
# on the host's desktop.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
# Room for the main window at 192 dpi with its frame: Windows keeps a window
# within the screen's size.
SCREEN = "1280x1024x24"


def start_x(work):
    """A private Xvfb; returns (process, display name)."""
    read, write = os.pipe()
    with open(os.path.join(work, "xvfb.log"), "wb") as log:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN,
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    os.close(write)
    # Xvfb writes the display's number once it takes connections; if it dies
    # first, the pipe ends empty.
    with os.fdopen(read) as numbers:
        number = numbers.readline().strip()
    if not number:
        xvfb.wait()
        with open(os.path.join(work, "xvfb.log"), errors="replace") as log:
            raise RuntimeError(f"Xvfb did not start: {log.read()[-2000:]}")
    return xvfb, f":{number}"


def main(command):
    work = tempfile.mkdtemp(prefix="tracklore-wine-")
    xvfb = None
    env = None
    try:
        xvfb, display = start_x(work)
        os.mkdir(os.path.join(work, "home"))
        env = {key: value for key, value in os.environ.items()
               if key not in ("WAYLAND_DISPLAY", "XAUTHORITY", "WINEPREFIX", "WINEARCH")}
        env.update(DISPLAY=display, HOME=os.path.join(work, "home"),
                   WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
                   WINEDLLOVERRIDES=DLL_OVERRIDES)
        with open(os.path.join(work, "wineboot.log"), "wb") as log:
            booted = subprocess.run(["wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=subprocess.STDOUT, timeout=300)
        if booted.returncode != 0:
            with open(os.path.join(work, "wineboot.log"), errors="replace") as log:
                raise RuntimeError(f"wineboot failed: {log.read()[-2000:]}")
        sys.stdout.flush()
        return subprocess.run(["wine", *command], env=env, stdin=subprocess.DEVNULL,
                              timeout=120).returncode
    finally:
        if env is not None:
            for argument in ("-k", "-w"):
                subprocess.run(["wineserver", argument], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=60, check=False)
        if xvfb is not None:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    # Ended from outside (ctest's timeout), it still cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    sys.exit(main(sys.argv[1:]))
