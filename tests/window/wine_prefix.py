"""Wine for the Windows program's window tests: one prefix per display dpi,
made on first use and kept for the session, since making one (wineboot)
costs far more than anything a test then does in it.

Where a prefix was made beforehand (a machine image that keeps one), each
dpi's prefix is a copy of it in hard links instead, but for its registry
files, which are copied whole: wineserver writes a registry file that has
other links into it in place (a new file and a rename only where it has
one link), so every linked copy's server would save its registry,
LogPixels and all, into every other copy, and a server starting in one
of them could load another's dpi. The rest of a prefix no one writes into.

The display's dpi under Wine is the prefix's LogPixels. Wine reads it when
its wineserver starts, so it is set while the prefix is made, before the
prefix's wineserver is started for good (persistent: each program then
starts against a warm server)."""

import os
import shutil
import subprocess
from pathlib import Path

import harness

# No Mono and no Gecko (Wine would offer to download them), no menu entries
# on the host's desktop.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def find_launcher(name):
    """The command that starts a program under Wine, from the launcher's
    name or path: "wine" (Wine picks the build's width), "wine64", or a
    path. Debian keeps wine64 off PATH.

    The kernel's address randomisation is off for Wine's processes. Debian
    ships Wine without its preloader, which would reserve Windows' fixed
    addresses before anything else is mapped. Debian 12's wine64 (8.0) is
    linked at 0x7d000000, and the kernel puts its heap anywhere in the next
    GB, so that heap sometimes covers the shared user data at 0x7ffe0000;
    Wine then ends the process with status 1, "failed to map the shared
    user data", about one start in two thousand here. Debian 13's (10.0) is
    position-independent and far from it; one command serves both."""
    for candidate in (shutil.which(name), f"/usr/lib/wine/{name}"):
        if candidate and os.access(candidate, os.X_OK):
            return ("setarch", "-R", candidate)
    raise FileNotFoundError(f"no wine launcher {name!r}")


class WinePrefixes:
    def __init__(self, launcher, root, base_env, template=None):
        self.launcher = launcher
        self.template = template
        self.root = Path(root)
        self.base_env = dict(base_env)
        self.wineserver = shutil.which("wineserver", path=base_env.get("PATH")) or \
            "/usr/lib/wine/wineserver"
        self._made = {}

    def env(self, dpi):
        """The environment of a program running at `dpi`; makes the prefix
        the first time."""
        if dpi not in self._made:
            self._made[dpi] = self._make(dpi)
        return self._made[dpi]

    def _make(self, dpi):
        prefix = self.root / f"prefix-{dpi}"
        home = self.root / "home"
        home.mkdir(parents=True, exist_ok=True)
        # Wine's own errors stay on, its fixme notes go: where Wine itself
        # ends a program, say for want of a display, they are all it prints.
        env = dict(self.base_env, WINEPREFIX=str(prefix), HOME=str(home), WINEDEBUG="fixme-all",
                   WINEDLLOVERRIDES=DLL_OVERRIDES)
        log = self.root / f"wineboot-{dpi}.log"

        def run(seconds, *command):
            with open(log, "ab") as out:
                harness.run(command, seconds, env=env, stdin=subprocess.DEVNULL, stdout=out,
                            stderr=subprocess.STDOUT, check=True)

        try:
            if self.template:
                run(300, "cp", "-al", "--", str(self.template), str(prefix))
                for registry in prefix.glob("*.reg"):
                    registry.unlink()
                    shutil.copy2(Path(self.template) / registry.name, registry)
            else:
                run(300, *self.launcher, "wineboot", "--init")
            if dpi != 96 or self.template:  # a new prefix has 96
                run(120, *self.launcher, "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                    "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
            run(120, self.wineserver, "-w")
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as failure:
            tail = log.read_text(errors="replace")[-2000:]
            raise RuntimeError(f"could not make the Wine prefix for {dpi} dpi: {failure}\n{tail}")
        run(60, self.wineserver, "-p")  # returns once the server is up
        return env

    def strings(self, dpi, key):
        """The string values of a registry key of the prefix: name -> value."""
        # Into a file, not a pipe: the first Wine command of a prefix starts
        # its desktop processes, which keep a pipe open long after reg ends.
        path = self.root / f"query-{dpi}.txt"
        with open(path, "wb") as out:
            harness.run([*self.launcher, "reg", "query", key], 60, env=self.env(dpi),
                        stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                        check=True)
        found = {}
        for line in path.read_text(errors="replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1] == "REG_SZ":
                found[parts[0]] = parts[2]
        return found

    def set_strings(self, dpi, key, values):
        """Sets string values of a key of the prefix's HKEY_CURRENT_USER (key
        without it) in one go, through regedit, as a .reg file a user
        imports would."""
        lines = ["Windows Registry Editor Version 5.00", "", f"[HKEY_CURRENT_USER\\{key}]"]
        lines += [f'"{name}"="{value}"' for name, value in values.items()]
        path = self.root / f"values-{dpi}.reg"
        path.write_text("\r\n".join(lines) + "\r\n", encoding="utf-16")
        harness.run([*self.launcher, "regedit", "/S", str(path)], 60, env=self.env(dpi),
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, check=True)

    def close(self):
        """Ends each prefix's wineserver and whatever still runs in it."""
        for env in self._made.values():
            for argument in ("-k", "-w"):
                harness.run([self.wineserver, argument], 60, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        self._made.clear()
