#!/usr/bin/env bash
# The window's figures, side by side with the bare Qt 6 window, in one run
# on a private X server, then its memory on X11 and on Wayland (memory.py);
# prints small tables. Figures only: nothing here
# passes or fails on a slow machine.
#   bench/window/run.sh <build folder> [start-up runs, 15 by default] [key presses, 2000 by default]
set -euo pipefail
build=$1
runs=${2:-15}
keys=${3:-2000}
# In a private X server of its own, with no window manager and no session
# bus, as the figures were always taken: the script runs itself again
# inside one.
if [ -z "${TRACKLORE_BENCH_SESSION:-}" ]; then
    tests=$(dirname "${BASH_SOURCE[0]}")/../../tests
    PYTHONPATH=$tests/lib exec /usr/bin/python3 "$tests/window/session.py" \
        --no-window-manager --no-bus -- \
        env TRACKLORE_BENCH_SESSION=1 bash "${BASH_SOURCE[0]}" "$@"
fi

bare=$build/bench/window/bare_window
tracklore=$build/ui/qt/tracklore

startup=$("$build/bench/window/window_startup" "$runs" "$bare" -- "$tracklore")
value() { # program, key, text
    grep -F "$1 " <<<"$3" | tr ' ' '\n' | sed -n "s/^$2=//p"
}
bare_key=$("$build/bench/window/key_latency" bare "$keys")
tracklore_key=$("$build/bench/window/key_latency" tracklore "$keys")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }
ms() { awk -v v="$1" 'BEGIN { printf "%.1f ms", v }'; }
mb() { awk -v v="$1" 'BEGIN { printf "%.1f MB", v / 1024 }'; }
us() { awk -v v="$1" 'BEGIN { printf "%.2f ms", v / 1000 }'; }

bf=$(value "$bare" first_frame_ms "$startup")
tf=$(value "$tracklore" first_frame_ms "$startup")
br=$(value "$bare" idle_rss_kb "$startup")
tr_=$(value "$tracklore" idle_rss_kb "$startup")
b50=$(value bare p50_us "$bare_key")
t50=$(value tracklore p50_us "$tracklore_key")
b99=$(value bare p99_us "$bare_key")
t99=$(value tracklore p99_us "$tracklore_key")

echo "Window figures: medians of $runs starts each; $keys key presses each"
printf '%-28s %14s %14s %7s   %s\n' "" "bare Qt window" "Tracklore" "ratio" "aim"
printf '%-28s %14s %14s %7s   %s\n' "start to first frame" "$(ms "$bf")" "$(ms "$tf")" "$(ratio "$bf" "$tf")" "ratio at most 1.2"
printf '%-28s %14s %14s %7s   %s\n' "idle resident memory" "$(mb "$br")" "$(mb "$tr_")" "$(ratio "$br" "$tr_")" "ratio at most 1.3"
printf '%-28s %14s %14s %7s   %s\n' "key to lines shown, p50" "$(us "$b50")" "$(us "$t50")" "$(ratio "$b50" "$t50")" ""
printf '%-28s %14s %14s %7s   %s\n' "key to lines shown, p99" "$(us "$b99")" "$(us "$t99")" "$(ratio "$b99" "$t99")" "Tracklore under 1 ms"
stages() { # key_latency output
    printf 'to the field %s, key handling %s, to the repaint %s, repaint %s, rest of frame and flush %s' \
        "$(us "$(value "" to_field_us "$1")")" "$(us "$(value "" handling_us "$1")")" \
        "$(us "$(value "" to_paint_us "$1")")" "$(us "$(value "" painting_us "$1")")" \
        "$(us "$(value "" flushing_us "$1")")"
}
echo "Where a key's time goes, medians:"
echo "  bare:      $(stages "$bare_key")"
echo "  Tracklore: $(stages "$tracklore_key")"
echo
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/memory.py" "$build" "$runs"
