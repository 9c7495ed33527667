"""The window probe (tests/win32/window_probe.cpp) as a Python object: one
probe process for each run of the program, in the program's Wine prefix,
asked a line and answering a line of JSON. It reads the window from outside
and never sends it a key."""

import json
import os
import subprocess

from harness import Deadline, Process, end_processes, wait_readable


class ProbeError(RuntimeError):
    pass


class Probe:
    def __init__(self, launcher, probe_exe, env):
        self._process = Process([*launcher, str(probe_exe)], name="the window probe", env=env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self._buffer = b""

    def ask(self, request, deadline=None):
        """The probe's answer to `request` ("state" or "accessible"), before
        the Deadline (30 s by default)."""
        try:
            self._process.stdin.write(request.encode() + b"\n")
            self._process.stdin.flush()
        except BrokenPipeError:
            raise ProbeError("the window probe ended") from None
        return json.loads(self._line(deadline or Deadline(30)))

    def _line(self, deadline):
        out = self._process.stdout
        while b"\n" not in self._buffer:
            if not wait_readable(out, deadline):
                raise ProbeError(f"the window probe gave no answer in {deadline.seconds} s")
            chunk = os.read(out.fileno(), 1 << 20)
            if not chunk:
                raise ProbeError("the window probe ended")
            self._buffer += chunk
        line, _, self._buffer = self._buffer.partition(b"\n")
        return line.decode("ascii")

    def close(self):
        if self._process.poll() is None:
            try:
                self._process.stdin.close()
            except BrokenPipeError:
                pass
            # The end of its input ends it.
            end_processes([self._process], terminate=False)
        self._process.stdout.close()
