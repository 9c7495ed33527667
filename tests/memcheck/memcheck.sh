#!/usr/bin/env bash
# Runs the real window under valgrind's memcheck in a private X server, types
# and decodes models of both makers (and text that makes the Seagate decoder
# fail), closes the window as a window manager would, and requires 0 errors
# and 0 bytes definitely lost. qt-x11.supp beside this script holds the only
# suppressions: named reports of the toolkit's and X libraries' own.
#   memcheck.sh <tracklore binary> <decode_lines binary> <close_window binary>
set -euo pipefail
tracklore=$1
decode_lines=$2
close_window=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/xsession.sh
. "$here/../lib/xsession.sh"

log=$xs_tmp/memcheck.log
xs_start
xs_launch_timeout=180
xs_launch valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --error-exitcode=99 --track-origins=yes \
    --num-callers=40 --suppressions="$here/qt-x11.supp" --gen-suppressions=all \
    --log-file="$log" "$tracklore"

xs_focus_edit
for model in ST3500418AS WD5000AAKS ST2000DM001 st3 "希捷" ST31000528AS; do
    xdotool key ctrl+a
    xdotool type --delay 50 "$model"
    xdotool key Return
done
xdotool key ctrl+a BackSpace BackSpace
xdotool type --delay 50 WD10EADS
xdotool key Return
xs_read_memo
[ "$xs_text" = "$("$decode_lines" WD10EADS)" ] || xs_fail "wrong result area under memcheck: $xs_text"

xs_close "$close_window"
status=$xs_status

grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|suppressed:' "$log" | sed 's/^==[0-9]*== *//'
if [ "$status" -ne 0 ]; then
    echo "--- memcheck report (exit status $status):"
    grep -v '^==[0-9]*== *$' "$log" | sed 's/^==[0-9]*== //' | head -n 200
    exit 1
fi
grep -q 'ERROR SUMMARY: 0 errors' "$log" || xs_fail "memcheck reported errors"
echo "memcheck: passed"
