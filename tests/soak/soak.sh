#!/usr/bin/env bash
# Types a long stream of real key presses into Edit1 (models of both makers
# and non-models, Enter, Backspace, Ctrl+A to start over) and then checks
# that the window still answers, that the field and the result area hold
# what they must, and that the resident memory after a warm-up grew by less
# than 1 MB. The program is the Qt one, or the Windows one (a .exe) under
# wine64: its memory is then that of the wine process that runs the .exe
# (wine turns into the program, keeping its pid), read the same way from
# /proc.
#   soak.sh <tracklore binary or .exe> <decode_lines binary> [key presses, 10000 by default]
set -euo pipefail
tracklore=$1
decode_lines=$2
total=${3:-10000}
# shellcheck source=../lib/xsession.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/xsession.sh"

models=(ST3500418AS wd10eads ST31000528AS WD5000BEVT ST318436LW st3 WD5000AAKS-00YGA0
    ST380011A Seagate WDAAKS ST2000DM001 ST34000000AS WD5000AAKS 12345)
limit_kb=1024

xs_start
xs_launch "$tracklore"
xs_focus_edit

# One round: select all (so that the model replaces what is there), the
# model, Enter, a few Backspaces, Enter. Afterwards the field holds the model
# less its last `cut` characters and the result area shows its decoding.
keys=0 round=0 field=
warm_keys=$((total / 10)) warm_kb=
while [ "$keys" -lt "$total" ]; do
    model=${models[round % ${#models[@]}]}
    cut=$((round % 4))
    backspaces=()
    for ((i = 0; i < cut; i++)); do backspaces+=(BackSpace); done
    xdotool key ctrl+a
    xdotool type --delay 4 "$model"
    xdotool key --delay 4 Return "${backspaces[@]}" Return
    keys=$((keys + 1 + ${#model} + 2 + cut))
    field=${model:0:${#model}-cut}
    round=$((round + 1))
    if [ -z "$warm_kb" ] && [ "$keys" -ge "$warm_keys" ]; then
        sleep 0.5
        warm_kb=$(xs_rss_kb)
        echo "after $keys key presses (warm-up): RSS $warm_kb kB"
    fi
    if ((round % 100 == 0)); then
        xs_alive || xs_fail "the program ended after $keys key presses"
        echo "after $keys key presses: RSS $(xs_rss_kb) kB"
    fi
done
sleep 0.5
end_kb=$(xs_rss_kb)
echo "after $keys key presses (end): RSS $end_kb kB"

xs_alive || xs_fail "the program ended after $keys key presses"
xs_read_memo
expected=$("$decode_lines" "$field")
[ "$xs_text" = "$expected" ] ||
    xs_fail "the result area does not show the decoding of '$field': $xs_text"
xs_read_edit
[ "$xs_text" = "$field" ] || xs_fail "the field holds '$xs_text', not '$field'"

# Still answering: one more model, typed and read back.
xs_focus_edit
xdotool key ctrl+a
xdotool type ST3500418AS
xdotool key Return
xs_read_memo
[ "$xs_text" = "$("$decode_lines" ST3500418AS)" ] || xs_fail "no answer after the soak"

growth=$((end_kb - warm_kb))
echo "soak: $keys key presses in $round rounds, RSS growth after warm-up $growth kB (limit $limit_kb kB)"
[ "$growth" -lt "$limit_kb" ] || xs_fail "resident memory grew by $growth kB"
echo "soak: passed"
