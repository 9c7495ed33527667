"""The desktops the targets run on, each one record: its name, which a
target's `desktop` gives, the desktops it runs beside, and how its session
starts. The suite starts each on first use and ends it with the run.

- openbox: the X session (session.py), Xvfb with openbox and the buses;
  this process joins its display and session bus, to read the windows
  over AT-SPI.
- sway: a headless sway (wayland_session.py) on the X session's buses.
"""

import dataclasses

from session import OPENBOX, XSession
from wayland_session import SwaySession


@dataclasses.dataclass(frozen=True)
class Desktop:
    name: str
    # (config, {name: started session} of `beside`) -> a started Session.
    start: object
    beside: tuple = ()


def _x_session(config, beside):
    session = XSession(window_manager=OPENBOX).start()
    session.join()
    return session


def _sway(config, beside):
    return SwaySession(beside["openbox"], config.getoption("--wayland-input")).start()


DESKTOPS = {d.name: d for d in [
    Desktop("openbox", _x_session),
    Desktop("sway", _sway, beside=("openbox",)),
]}


class Started:
    """The desktops a run has started, each once, ended newest first."""

    def __init__(self, config):
        self.config = config
        self._sessions = {}

    def get(self, name):
        if name not in self._sessions:
            desktop = DESKTOPS[name]
            beside = {other: self.get(other) for other in desktop.beside}
            self._sessions[name] = desktop.start(self.config, beside)
        return self._sessions[name]

    def stop(self):
        for session in reversed(list(self._sessions.values())):
            session.stop()
        self._sessions = {}

