"""The Debian package: made from a build folder (--deb-build), or one made
already (--deb, the Debian 12 build on Debian 13), checked for what it
declares and holds, installed into this machine with apt, its
program started as installed (/usr/bin/tracklore) for one case, and removed
again. The package is purged however the tests end. Needs root (or sudo)."""

import contextlib
import fcntl
import glob
import os
import shutil
import subprocess
import tempfile

import pytest

import harness
from test_window import MODEL, run

# Each dependency under the names it has: since the 64-bit time_t
# transition, Debian 13 calls Qt's core library libqt6core6t64.
DEPENDS = [("fonts-wqy-microhei",), ("libqt6widgets6",), ("libqt6gui6",),
           ("libqt6core6", "libqt6core6t64"), ("libc6",), ("libstdc++6",)]
CONTENTS = ["./usr/bin/tracklore", "./usr/share/applications/org.tracklore.Tracklore.desktop",
            "./usr/share/metainfo/org.tracklore.Tracklore.metainfo.xml",
            "./usr/share/icons/hicolor/128x128/apps/org.tracklore.Tracklore.png",
            "./usr/share/icons/hicolor/scalable/apps/org.tracklore.Tracklore.svg"]
INSTALLED = "/usr/bin/tracklore"

pytestmark = [pytest.mark.deb, pytest.mark.programs("qt"), pytest.mark.one_dpi]


def as_root(*argv):
    """An apt-get command as root, bounded at 10 minutes, which waits for the
    package manager's lock while another program holds it."""
    prefix = [] if os.geteuid() == 0 else ["sudo"]
    return harness.run([*prefix, "env", "DEBIAN_FRONTEND=noninteractive", argv[0],
                        "-o", f"DPkg::Lock::Timeout={round(harness.limit(300))}", *argv[1:]],
                       600, capture_output=True, text=True)


@contextlib.contextmanager
def holding_this_machines_packages():
    """Held while the package is on this machine: another clone's ctest,
    run at the same time, would install and purge the same package."""
    path = os.path.join(tempfile.gettempdir(), "tracklore-host-packages.lock")
    try:
        # Opened to read, so that a run as another user can lock it too.
        lock = os.open(path, os.O_RDONLY)
    except FileNotFoundError:
        lock = os.open(path, os.O_RDONLY | os.O_CREAT, 0o644)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield
    finally:
        os.close(lock)


def known():
    """Installed, or its configuration left behind."""
    return subprocess.run(["dpkg-query", "-W", "tracklore"], capture_output=True).returncode == 0


def installed():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "tracklore"],
                         capture_output=True, text=True).stdout
    return "ok installed" in out


@pytest.fixture(scope="module")
def deb(request):
    build = request.config.getoption("--deb-build")
    given = request.config.getoption("--deb")
    if not build and not given:
        pytest.skip("no --deb-build or --deb: the package is installed and removed only when "
                    "a build folder or a package is given (ctest -L deb)")
    # apt reads a local package as its own unprivileged user: the folder
    # must be readable by all.
    out = tempfile.mkdtemp(prefix="tracklore-deb-")
    os.chmod(out, 0o755)
    if given:
        copy = os.path.join(out, os.path.basename(given))
        shutil.copyfile(given, copy)
        os.chmod(copy, 0o644)
        yield copy
    else:
        made = harness.run(["cpack", "--config",
                            os.path.join(os.path.abspath(build), "CPackConfig.cmake"), "-G", "DEB"],
                           600, cwd=out, capture_output=True, text=True)
        assert made.returncode == 0, \
            f"cpack failed:\n{made.stdout[-3000:]}{made.stderr[-3000:]}"
        found = glob.glob(os.path.join(out, "tracklore_*.deb"))
        assert len(found) == 1, f"cpack made {found}"
        yield found[0]
    shutil.rmtree(out, ignore_errors=True)


@pytest.fixture(scope="module")
def installation(deb):
    with holding_this_machines_packages():
        if installed():
            pytest.fail("tracklore is installed on this machine already; remove it first")
        try:
            # Without the recommended packages: the dependencies are all here
            # already (./dev installs them), so the machine ends as it began.
            done = as_root("apt-get", "install", "-y", "-qq", "--no-install-recommends", deb)
            assert done.returncode == 0, f"apt-get install failed:\n{done.stdout[-3000:]}" \
                                         f"{done.stderr[-3000:]}"
            assert installed(), "apt-get did not install tracklore"
            yield INSTALLED
            done = as_root("apt-get", "remove", "--purge", "-y", "-qq", "tracklore")
            assert done.returncode == 0, f"apt-get remove failed:\n{done.stderr[-3000:]}"
            assert not known(), "dpkg still knows tracklore after the removal"
            left = [path for path, kind in held(deb).items()
                    if kind != "d" and os.path.lexists(path[1:])]
            assert left == [], f"the purge left the package's files behind: {left}"
        finally:
            if known():
                as_root("apt-get", "purge", "-y", "-qq", "tracklore")


def held(deb):
    """Each path the package holds ("./usr/bin/tracklore"), with its kind as
    tar lists it: "-" a file, "d" a folder, "l" a link."""
    listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True,
                             text=True).stdout
    return {line.split()[5]: line[0] for line in listing.splitlines() if len(line.split()) >= 6}


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, capture_output=True,
                          text=True).stdout.strip()


def test_the_package_declares_its_name_version_and_dependencies(deb):
    assert field(deb, "Package") == "tracklore"
    assert field(deb, "Version") == "1.0.0.0"
    # The font by hand, the libraries as dpkg-shlibdeps found them.
    names = {d.split()[0] for d in field(deb, "Depends").split(",")}
    assert [d for d in DEPENDS if names.isdisjoint(d)] == [], f"Depends: {sorted(names)}"


def test_the_package_holds_the_program_and_its_desktop_files(deb):
    assert [f for f in CONTENTS if f not in held(deb)] == []


def test_the_installed_program_decodes_and_ends_with_0(target, installation):
    assert shutil.which("tracklore", path="/usr/bin") == installation
    target.program = installation
    target.start()
    run(target, [("click", "Edit1"), ("type", MODEL), ("press", "Return"), ("area", MODEL)])
    assert target.close() == 0
