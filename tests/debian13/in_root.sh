#!/usr/bin/env bash
# In the Debian 13 root, in the clone of the commit under test (run.sh): the
# release-dependent steps of `./dev test`, then the .deb built on the other
# release installed with apt, the window suite's deb cases against it as
# /usr/bin/tracklore, and its purge, after which none of its files is left.
# The package's cases run even when a step before failed, as long as the
# build they compare with was made.
#
# usage: in_root.sh CLONE DEB
set -euo pipefail
clone=$1 deb=$2
cd "$clone"
# shellcheck source=/dev/null
echo "On $(. /etc/os-release && echo "$PRETTY_NAME")"

status=0
./dev release-steps || status=$?

printf '\n== %s\n' "The .deb built on the other release (${deb##*/}): installed with apt, run, purged"
tools=build/release/tests/lib
if [ -x "$tools/decode_lines" ] && [ -x "$tools/layout_dump" ]; then
    # The program run is the one installed; the one built here only lets
    # the Qt target start.
    PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 tests/lib/rerun_failures.py tests/window -ra -m deb \
        --deb="$deb" \
        --qt-program=build/release/ui/qt/tracklore \
        --decode-lines="$tools/decode_lines" --layout-dump="$tools/layout_dump" \
        --artifacts=build/other-release-deb/artifacts \
        --junitxml=build/other-release-deb/tests/window_qt_deb.xml || status=$?
else
    echo "FAIL: no release build to compare with; the package's cases did not run" >&2
    status=1
fi
exit "$status"
