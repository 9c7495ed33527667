"""The Qt program cross-built for arm64 (the arm64 preset), run on this
machine under qemu-user, on the X session as the Qt target: keys through
XTEST, read back through AT-SPI.

qemu-aarch64 runs the program with the arm64 root's libraries (-L ROOT):
the program's loader, then every file it opens by an absolute path, Qt's
plugins and the fonts and their configuration among them, is looked up
under ROOT first, and taken from this machine where ROOT has none, as the
X server's and the buses' sockets are. The suite stays on this machine,
so the program has the same desktop, buses and stand-in xdg-open as every
other target. Its process is qemu's, whose pid is the program's: the
window's _NET_WM_PID, the accessibility bus's peer and the threads the
target watches to see it at rest are all qemu's own.
"""

import os
import shutil

from qt_target import QtTarget
from target import Option, built


class QtArm64Target(QtTarget):
    name = "qt-arm64"
    build = "arm64"
    labels = ("arm64",)
    # qemu translates each block of arm64 code the first time it runs: here
    # the case table takes about twice the native program's time.
    slowness = 3
    ctest_timeout = 1800
    # The desktop matrix is the native program's: the same policy, and six
    # desktops under qemu would add hours for nothing the arm64 build changes.
    matrix_desktops = ()

    root = None  # the arm64 root's tree; set from the suite's options
    options = (
        Option("--qt-arm64-program", built("arm64", "ui/qt/tracklore"),
               "the Qt program built for arm64 (default: the arm64 preset's)", sets="program"),
        Option("--arm64-root", None,
               "a root holding arm64's libraries for qemu-aarch64 -L (./dev test makes one: "
               "tests/arm64/root.sh prints it; without it the arm64 target is skipped)",
               sets="root"),
    )

    def __init__(self, session, tools, dpi, artifacts=None):
        super().__init__(session, tools, dpi, artifacts)
        self.launcher = ("qemu-aarch64", "-L", self.root)

    def _environment(self):
        env = super()._environment()
        # qemu 7.2 looks up under ROOT the paths of open, stat and the like,
        # but not faccessat's, with which Qt checks that its plugin folder
        # is there: it is named by its own path on this machine.
        env["QT_PLUGIN_PATH"] = os.path.join(self.root, "usr/lib/aarch64-linux-gnu/qt6/plugins")
        return env

    @classmethod
    def missing(cls, config):
        if not cls.program or not os.access(cls.program, os.X_OK):
            return (f"the arm64 program is not built ({cls.program}); build the arm64 preset "
                    "in the arm64 root (tests/arm64/run.sh) or give --qt-arm64-program")
        if not cls.root or not os.path.exists(os.path.join(cls.root, "lib/ld-linux-aarch64.so.1")):
            return (f"no arm64 root with arm64's loader ({cls.root}); give --arm64-root, "
                    "the tree that tests/arm64/root.sh makes")
        if not shutil.which("qemu-aarch64"):
            return "no qemu-aarch64: install qemu-user"
        return None
