#!/usr/bin/python3
"""Takes the README's and the metainfo's screenshot: the window, in a private
X server with the real fonts, after a Seagate model has been typed and
Enter pressed. Runs with Debian's Python (python3-xlib, python3-gi).
    data/screenshots/shoot.py <tracklore binary> <layout_dump binary> <decode_lines binary>
                              [output, main-window.png beside this script]
"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
# The window suite's session and target, outside pytest.
sys.path[:0] = [os.path.join(here, "..", "..", "tests", folder) for folder in ("window", "lib")]

from session import XSession  # noqa: E402


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    program, layout_dump, decode_lines = sys.argv[1:4]
    out = sys.argv[4] if len(sys.argv) == 5 else os.path.join(here, "main-window.png")
    session = XSession().start()
    try:
        # The accessibility bridge is read in this process, on the session's bus.
        session.join()
        from host_tools import Tools
        from qt_target import QtTarget
        QtTarget.program = program
        window = QtTarget(session, Tools(decode_lines, layout_dump), 96).start()
        try:
            window.click("Edit1")
            window.type_text("ST3500418AS")
            window.press("Return")
            window.eventually(window.result_lines, window.expected("ST3500418AS"),
                              "the decoding on screen")
            subprocess.run(["import", "-window", str(window.window), out], env=session.env,
                           check=True, timeout=30)
        finally:
            window.kill()
    finally:
        session.stop()
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
