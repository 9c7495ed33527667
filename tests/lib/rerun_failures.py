"""Runs a real-window pytest suite; in CI, each case that failed runs once
more, alone, in a new pytest process, so that its fixtures (display, Wine
prefix, browser) are made anew; more than a few run once more together. A case that passes then is flaky: the run
goes on, the case is named in the flaky list with its first failure's log,
and the suite passes. A case that fails twice fails the suite. Outside CI
the suite's result is final.

usage: rerun_failures.py SUITE_DIR PYTEST_ARGUMENTS... --junitxml=REPORT

Environment:
  CI=true                 rerun what failed (CI sets it)
  TRACKLORE_FLAKY_LIST    a file that each flaky case is appended to, a line
                          each: its id, then its first failure's log

Loaded as a pytest plugin (-p rerun_failures) it writes what failed, for
the runner: each failed case's id and report, and whether anything else (a
collection, the session) failed.
"""

import json
import os
import re
import subprocess
import sys
import time

# More failures than this in one run run once more together, in one new
# process, rather than each alone: a fault in a fixture they share (a
# display, a Wine prefix) fails them all, and making their fixtures anew
# once is enough.
MOST_ALONE = 5


def pytest_addoption(parser):
    parser.addoption("--failures-file", help="where the runner reads what failed (JSON lines)")


def _record(config, entry):
    path = config.getoption("--failures-file")
    if path:
        with open(path, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")


_config = None


def pytest_configure(config):
    global _config
    _config = config


def pytest_runtest_logreport(report):
    if report.failed:
        _record(_config, {"case": report.nodeid, "root": str(_config.rootpath), "when": report.when,
                          "log": report.longreprtext
                          + "".join(f"\n--- {name}\n{text}" for name, text in report.sections)})


def pytest_collectreport(report):
    if report.failed:
        _record(_config, {"collection": report.nodeid, "log": report.longreprtext})


def _run(suite, args, failures):
    if os.path.exists(failures):
        os.remove(failures)
    env = dict(os.environ)
    here = os.path.dirname(os.path.abspath(__file__))
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [here, env.get("PYTHONPATH")]))
    status = subprocess.run([sys.executable, "-m", "pytest", "-p", "rerun_failures", suite, *args,
                             f"--failures-file={failures}"], env=env).returncode
    entries = []
    if os.path.exists(failures):
        with open(failures, encoding="utf-8") as found:
            entries = [json.loads(line) for line in found]
    return status, entries


def _with_report(args, report):
    return [arg for arg in args if not arg.startswith("--junitxml=")] + [f"--junitxml={report}"]


def _file_name(case):
    return re.sub(r"[^A-Za-z0-9._-]+", "_", case)[:150]


def main(argv):
    suite, args = argv[0], argv[1:]
    reports = [arg.split("=", 1)[1] for arg in args if arg.startswith("--junitxml=")]
    if len(reports) != 1:
        sys.exit("rerun_failures.py: give the report as exactly one --junitxml=FILE")
    stem = os.path.splitext(reports[0])[0]
    os.makedirs(os.path.dirname(os.path.abspath(stem)), exist_ok=True)
    status, entries = _run(suite, args, stem + ".failures")
    if status == 0 or os.environ.get("CI") != "true":
        return status
    # A case's id is relative to the rootdir, which a rerun gives with it.
    roots = {entry["case"]: entry["root"] for entry in entries if "case" in entry}
    cases = list(roots)
    # Exit status 1 is "some tests failed"; anything else, or a failed
    # collection, is no case's chance fault.
    if status != 1 or not cases or any("collection" in entry for entry in entries):
        return status
    kept = stem + ".flaky"
    os.makedirs(kept, exist_ok=True)
    logs = {}
    for case in cases:
        logs[case] = os.path.join(kept, _file_name(case) + ".log")
        with open(logs[case], "w", encoding="utf-8") as out:
            for entry in entries:
                if entry.get("case") == case:
                    out.write(f"=== {case}, {entry['when']}\n{entry['log']}\n")
    paths = [os.path.join(roots[case], case) for case in cases]
    groups = [[path] for path in paths] if len(cases) <= MOST_ALONE else [paths]

    failed_twice = []
    for number, group in enumerate(groups, 1):
        named = [cases[paths.index(path)] for path in group]
        what = f"{named[0]}, alone," if len(named) == 1 else f"{len(named)} failed cases together"
        print(f"\nrerun_failures: running {what} once more in a new process "
              f"(the first failures: {kept})", flush=True)
        start = time.monotonic()
        # The first of the paths takes the suite's folder's place; the rest follow.
        again, found = _run(group[0], [*_with_report(args, f"{stem}.rerun-{number}.xml"), *group[1:]],
                            f"{stem}.rerun-{number}.failures")
        still = {entry["case"] for entry in found if "case" in entry}
        if again not in (0, 1) or (again == 1 and not still):
            still = set(named)  # no case's own failure: count them all as failed
        for case in named:
            if case in still:
                failed_twice.append(case)
                continue
            print(f"rerun_failures: FLAKY {case}: passed the second time "
                  f"({time.monotonic() - start:.0f} s)", flush=True)
            listed = os.environ.get("TRACKLORE_FLAKY_LIST")
            if listed:
                with open(listed, "a", encoding="utf-8") as out:
                    out.write(f"{case} {logs[case]}\n")
    if failed_twice:
        print("rerun_failures: failed twice: " + ", ".join(failed_twice), flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
