"""The Qt program under valgrind's memcheck: models of both makers typed
and decoded (and text that makes the Seagate decoder fail), the window
closed with Alt+F4; 0 errors and 0 bytes definitely lost. qt-x11.supp
holds the only suppressions: named reports of the toolkit's and the X
libraries' own code."""

import os
import re

import pytest

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                            "memcheck", "qt-x11.supp")


@pytest.mark.memcheck
@pytest.mark.programs("qt")
@pytest.mark.one_dpi
def test_memcheck_finds_no_errors_and_nothing_definitely_lost(target, tmp_path):
    log = tmp_path / "memcheck.log"
    target.launcher = ("valgrind", "--tool=memcheck", "--leak-check=full",
                       "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                       "--error-exitcode=99", "--track-origins=yes", "--num-callers=40",
                       f"--suppressions={SUPPRESSIONS}", "--gen-suppressions=all",
                       f"--log-file={log}")
    # Every limit 20 times as long; the start's 240 s.
    target.slowness, target.start_timeout = 20, 12
    target.start()
    target.click("Edit1")
    for model in ("ST3500418AS", "WD5000AAKS", "ST2000DM001", "st3", "希捷", "ST31000528AS"):
        target.press("ctrl+a")
        target.type_text(model)
        target.press("Return")
    target.press("ctrl+a", "BackSpace", "BackSpace")
    target.type_text("WD10EADS")
    target.press("Return")
    target.eventually(target.result_lines, target.expected("WD10EADS"),
                      "the result area under memcheck")
    status = target.close()

    report = log.read_text(errors="replace")
    summary = [re.sub(r"^==\d+== *", "", line) for line in report.splitlines()
               if re.search(r"ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|"
                            r"suppressed:", line)]
    print("\n".join(summary))
    detail = "\n".join(re.sub(r"^==\d+== ?", "", line) for line in report.splitlines()[:400])
    assert status == 0, f"exit status {status} under memcheck:\n{detail}"
    assert "ERROR SUMMARY: 0 errors" in report, detail
    assert re.search(r"definitely lost: 0 bytes|All heap blocks were freed", report) or \
        "definitely lost" not in report, detail
