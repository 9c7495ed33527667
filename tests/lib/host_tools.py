"""The host build's test tools, which every suite compares a program with:
the decoding core's own lines (decode_lines for one text, decode_units for
many at once, in code units) and the form laid out at a dpi (layout_dump).
A tool not given is not needed by that suite: asked for, it is missing.
"""

import functools
import json
import os
import subprocess

from harness import run


def _not_built(why):
    raise FileNotFoundError(why)


class Tools:
    """Each tool by its path; one given must be there. Asked for a tool not
    given, `missing` is called with why (by default it raises
    FileNotFoundError; a suite skips the test)."""

    def __init__(self, decode_lines=None, layout_dump=None, decode_units=None,
                 missing=_not_built):
        self._paths = {"decode_lines": decode_lines, "layout_dump": layout_dump,
                       "decode_units": decode_units}
        self._missing = missing
        for path in self._paths.values():
            if path is not None and not os.access(path, os.X_OK):
                raise FileNotFoundError(path)

    def __getattr__(self, name):
        if name not in self.__dict__.get("_paths", {}):
            raise AttributeError(name)
        path = self._paths[name]
        if path is None:
            self._missing(f"no {name}: build the dev preset, or give --{name.replace('_', '-')}")
        return path

    def lines(self, text, lone_surrogate="?"):
        """The result lines the decoding core gives for `text`, with half a
        surrogate pair (a slice can split a pair) as the window reads back."""
        out = run([self.decode_lines], 30, input=text.encode("utf-16-le", "surrogatepass"),
                  check=True, capture_output=True).stdout
        text = out.decode("utf-16-le", "surrogatepass")
        if lone_surrogate is not None:  # None: kept as it is
            text = "".join(lone_surrogate if "\ud800" <= c <= "\udfff" else c for c in text)
        return text.split("\n")[:-1]

    def units(self, models):
        """The lines for each of many models, each model and line a list of
        UTF-16 code units, so that nothing on the way mends a lone surrogate."""
        text = "".join(" ".join(f"{u:x}" for u in model) + "\n" for model in models)
        out = subprocess.run([self.decode_units], input=text, capture_output=True, text=True,
                             check=True).stdout
        rows = iter(out.splitlines())
        results = []
        for _ in models:
            count = int(next(rows))
            results.append([[int(u, 16) for u in next(rows).split()] for _ in range(count)])
        return results

    @functools.lru_cache(maxsize=None)
    def layout(self, dpi):
        out = run([self.layout_dump, str(dpi)], 30, check=True, capture_output=True).stdout
        return json.loads(out)

