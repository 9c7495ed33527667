"""The Windows program moved to monitors of other dpi, in its own process.

Wine never sends WM_DPICHANGED, and sent from another process its rectangle
would not cross over, so a test program (tests/win32/dpi_change_test.cpp,
built beside the window probe) links the window's own code, creates TForm1
and sends it the message for 144, 192, 96 and 120 dpi. At each step the
window must take the suggested rectangle, give every control the place and
font height of the layout at the new dpi, and delete every font its controls
had. It runs in the Wine prefix of each dpi the window is tested at, so the
window starts at that dpi before it moves.
"""

import os
import subprocess

import pytest

from harness import run

pytestmark = pytest.mark.programs("win32")


def test_dpi_change_lays_out_anew_and_deletes_the_old_fonts(target, tmp_path):
    program = os.path.join(os.path.dirname(target.probe_exe), "dpi_change_test.exe")
    if not os.path.isfile(program):
        pytest.skip(f"the test program is not built ({program}); build the win64 preset")
    # Into a file, not a pipe: a Wine process the program starts can outlive
    # it and hold a pipe open. In the prefix the target made for this dpi.
    log = tmp_path / "dpi_change_test.log"
    with open(log, "wb") as out:
        status = run([*target.launcher, program], 120, target.slowness, env=target._prefix.env,
                     stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT).returncode
    output = log.read_text(errors="replace")
    print(output)
    assert status == 0, f"the test program's failures:\n{output}"
