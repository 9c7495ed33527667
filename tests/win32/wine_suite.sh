#!/usr/bin/env bash
# The 64-bit Windows program in a real window under wine64, with the same
# checks as the Qt program: the window cases (at each dpi given), the bad
# input and a short soak. All of them share one private X server and one Wine
# prefix made afresh, since making the prefix costs most of the time. Last,
# the start time next to an empty window: figures only.
#
# usage: wine_suite.sh TRACKLORE_EXE BARE_WINDOW_EXE DECODE_LINES WEBSITE_URL ARTIFACT_DIR \
#            [SOAK_KEYS [DPI...]]
set -euo pipefail
exe=$1 bare=$2 decode_lines=$3 website=$4 artifacts=$5 soak_keys=${6:-1000}
shift $(($# < 6 ? $# : 6))
dpis=("${@:-96}")
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../lib/xsession.sh
. "$tests/lib/xsession.sh"

xs_start
xs_wine_ready

failed=()
part() { # name, command...
    local name=$1
    shift
    printf '\n== %s\n' "$name"
    "$@" || failed+=("$name")
}
for dpi in "${dpis[@]}"; do
    part "window cases at $dpi dpi" bash "$tests/window/window_cases.sh" \
        "$exe" "$decode_lines" "$website" "$artifacts" "$dpi" "$bare"
done
part "bad input" bash "$tests/badinput/bad_input_test.sh" "$exe" "$decode_lines"
part "soak, $soak_keys keys" bash "$tests/soak/soak.sh" "$exe" "$decode_lines" "$soak_keys"

# From starting the process to its window showing, with Wine already warm.
printf '\n== start time\n'
xs_dpi=96
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
time_start() { # title, program; appends to the array named by $3
    local begin=$EPOCHREALTIME
    xs_window_name="^$1\$" xs_launch "$2"
    local -n into=$3
    into+=("$(awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')")
    xs_end "$xs_pid"
}
bare_ms=() app_ms=()
for _ in 1 2 3 4 5; do
    time_start 'Bare window' "$bare" bare_ms
    time_start Tracklore "$exe" app_ms
done
echo "start time under Wine, median of 5: tracklore.exe $(median "${app_ms[@]}") ms," \
    "bare window $(median "${bare_ms[@]}") ms"

[ ${#failed[@]} -eq 0 ] || xs_fail "failed under Wine: ${failed[*]}"
echo "the Windows program passed every check under Wine"
