#!/usr/bin/env bash
# Run inside the test guest (its job file starts it), from the shared source
# tree: the window suite's cases for the Windows program under wine32, each
# dpi's prefix a copy of the 32-bit one the image holds. Everything it needs
# is in the run folder's bin/: the .exe, its probe, bare window and test of
# the display-scale change, and the host build's tools, which run here as
# the guest is the host's Debian release. The junit report, and a screenshot
# of each failing case's window (artifacts/), go back to the run folder.
#
# The cases: every window case at 96 dpi with the display-scale change, and
# where the controls sit and how high the text is drawn at 192 dpi. Bad
# input and the soak stay with the 64-bit build under wine64, where they run
# many times faster.
#
# usage: in_guest.sh RUN_FOLDER [PYTEST_ARGUMENTS...]
set -euo pipefail
run=$1
shift
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=/dev/null
. /var/lib/tracklore-wine.env
# On the guest's disk (a snapshot), where the prefixes' hard links can point
# into the image's prefix; the source tree is read-only.
export TMPDIR=/var/tmp HOME=/root PYTHONDONTWRITEBYTECODE=1
echo "guest: $(uname -m), $(wine --version), prefix $WINEPREFIX ($WINEARCH)"

# The programs run from the guest's own disk: Wine maps an .exe into memory,
# and pages of a large one mapped from the 9p share read as zeros.
bin=$TMPDIR/bin
cp -r "$run/bin" "$bin"
cd "$TMPDIR"
exec python3 "$tests/lib/rerun_failures.py" "$tests/window" -ra -v \
    -k 'win32-96dpi and not bad_input or win32-192dpi and (layout_puts_them or font_height)' \
    --wine=wine --wine-prefix-template="$WINEPREFIX" \
    --win32-program="$bin/tracklore.exe" --win32-probe="$bin/window_probe.exe" \
    --win32-bare-window="$bin/bare_window.exe" \
    --decode-lines="$bin/decode_lines" --layout-dump="$bin/layout_dump" \
    --artifacts="$run/artifacts" --junitxml="$run/junit.xml" "$@"
