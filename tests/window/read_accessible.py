#!/usr/bin/python3
"""Reads a running program's accessible objects through AT-SPI, from outside
the process, as a screen reader does, and prints each one that has a name:
name, description and role, tab-separated, in tree order.

    read_accessible.py APPLICATION_NAME
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def main():
    wanted = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    app = next((a for a in apps if a is not None and a.get_name() == wanted), None)
    if app is None:
        names = ", ".join(a.get_name() for a in apps if a is not None)
        print(f"no application {wanted!r} on the accessibility bus (found: {names})",
              file=sys.stderr)
        return 1
    for node in walk(app):
        name = node.get_name()
        if name and node is not app:
            print(f"{name}\t{node.get_description()}\t{node.get_role_name()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
