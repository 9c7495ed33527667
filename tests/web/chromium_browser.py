#!/usr/bin/python3
"""Debian's Chromium for chromedriver to start, ended with chromedriver
however that ends: the tests start chromedriver as a harness Process, which
ends with them, and Chromium, its child, would outlive it. The arguments
are Chromium's; tests/lib is on the PYTHONPATH engines.py gives
chromedriver."""

import os
import sys

from harness import die_with_parent

# Debian's start script, which execs the browser itself.
CHROMIUM = "/usr/bin/chromium"  # engines.CHROMIUM


def main():
    die_with_parent()
    os.execv(CHROMIUM, [CHROMIUM, *sys.argv[1:]])


if __name__ == "__main__":
    main()
