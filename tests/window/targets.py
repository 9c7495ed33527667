"""Every program under test on every platform, each one record.

A target's class, in its own module, declares all there is about it: its
options and their defaults, its desktop (a record of desktops.py), its
dpis, the build whose ctest runs it and its labels there, and what it
cannot hold. A new platform is its module and one line below.

Run as a program, it lists one build's ctest tests of the window suite
(tests/CMakeLists.txt, tracklore_add_suite), one line each:
    TEST-NAME CASE-ID-PREFIX LABEL,LABEL TIMEOUT
"""

import sys

from qt_arm64_target import QtArm64Target
from qt_target import QtTarget
from qt_wayland_target import QtWaylandTarget
from web_target import ChromiumTarget, FirefoxTarget, WebKitTarget
from win32_target import Win32Target

TARGETS = [
    QtTarget,
    QtWaylandTarget,
    QtArm64Target,
    Win32Target,
    ChromiumTarget,
    FirefoxTarget,
    WebKitTarget,
]


# A row of the desktop matrix (test_desktops.py): one desktop's session, its
# program started afresh for each route.
MATRIX_TIMEOUT = 900


def matrix_id(desktop, cls):
    """The case ids' prefix of one row of the desktop matrix, which its
    ctest test selects with -k."""
    return f"desktop-{desktop}-{cls.name}"


def ctest_rows(build):
    """A ctest test for each target the build makes and each of its dpis;
    and for each desktop of its matrix, labelled "desktops" too."""
    for cls in TARGETS:
        if cls.build != build:
            continue
        for dpi in cls.dpis:
            case_id = cls.id(dpi)
            yield f"window_{case_id.replace('-', '_')} {case_id} {','.join(cls.labels)} " \
                  f"{cls.ctest_timeout}"
        for desktop in cls.matrix_desktops:
            case_id = matrix_id(desktop, cls)
            yield f"window_{case_id.replace('-', '_')} {case_id} " \
                  f"{','.join((*cls.labels, 'desktops'))} {MATRIX_TIMEOUT}"


if __name__ == "__main__":
    print("\n".join(ctest_rows(sys.argv[1])))
