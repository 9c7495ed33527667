#!/usr/bin/env bash
# One table of cases for the real window, run against either program: the Qt
# one, or the Windows one (a .exe) under wine64. Keys are real X key events
# (XTEST, through xdotool); the result area and the field are read back as a
# user would: select all, copy, and read the clipboard. What the result area
# must show is always what the decoding core gives (decode_lines).
#
# usage: window_cases.sh PROGRAM DECODE_LINES WEBSITE_URL ARTIFACT_DIR [DPI [BARE_PROGRAM]]
# At a DPI other than 96 the Qt program runs with the matching QT_SCALE_FACTOR
# and the Windows one with that LogPixels. BARE_PROGRAM is a window of no
# icon of its own, titled "Bare window": Wine gives such a window a default
# icon, which the program's must not be. Leaves a screenshot in ARTIFACT_DIR.
set -euo pipefail
program=$1 decode_lines=$2 website=$3 artifacts=$4 dpi=${5:-96} bare=${6:-}
# shellcheck source=../lib/xsession.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/xsession.sh"
mkdir -p "$artifacts"
if [[ $program == *.exe ]]; then which=wine; else which=qt; fi
icon() { # window id, or root: a digest of its icon's pixels
    if [ "$1" = root ]; then xprop -root _NET_WM_ICON; else xprop -id "$1" _NET_WM_ICON; fi |
        sed 's/^[^=]*//' | md5sum
}

# Each row: where the keys start | the keys | what must hold afterwards | the
# program it cannot hold on, and why (empty: it holds on both).
#
# Where the keys start: "edit" clicks into Edit1 and puts the caret at its
# end (a mouse click selects nothing), "memo" clicks into Memo1, "tab" clicks
# into Memo1 and enters Edit1 by Tab, "-" goes on from where the last row's
# keys left the focus, before anything was read back.
# The keys: xdotool words; "type TEXT" types TEXT, "link" clicks the link.
# What must hold, ";"-separated and checked in order (reading Edit1 decodes
# its text again, like any Ctrl+letter, so the area goes first):
#   area TEXT    the result area shows the decoding of TEXT
#   memo TEXT    the result area holds TEXT as it stands
#   field TEXT   Edit1 holds TEXT
#   opened       the link's address reached the host's browser
rows=(
    "the focus starts in Memo1, where typing lands|-|type x|memo x|"
    "Tab from Memo1 enters Edit1 and leaves no tab behind|memo|key Tab|memo x|"
    "the field's first key empties Memo1: the decoding of the empty field|tab|type S|area ;field S|"
    "a key shows the decoding of the field before it: no lines yet|edit|type T|area S|"
    "a key shows the decoding of the field before it: the Seagate prefix|edit|type 3|area ST|"
    "typing a whole model shows all but its last key|edit|type 500418AS|area ST3500418A|"
    "Enter decodes the whole field|edit|key Return|area ST3500418AS|"
    "Backspace decodes the text before the deletion|edit|key BackSpace BackSpace|area ST3500418A|"
    "Home and Delete change the field but not the area|edit|key Home Delete|area ST3500418A;field T3500418|"
    "Escape decodes the field and leaves it as it is|edit|key Escape|area T3500418;field T3500418|"
    "Ctrl+A selects all, Ctrl+B and Ctrl+E decode and type nothing|edit|key ctrl+a type WD5000AAKS key ctrl+b ctrl+e|area WD5000AAKS;field WD5000AAKS|"
    "Tab out of Edit1 and back decodes nothing|edit|key ctrl+a type ST3500418AS key Tab Tab|area ST3500418A|"
    "entering Edit1 by keyboard selects its text, which typing replaces|tab|type wd key Return|area wd;field wd|"
    "the link opens the website in the host's browser|-|link|opened|"
)

# --- Reading the window back ---------------------------------------------------
expect() { # what, expected, actual
    [ "$3" = "$2" ] && return
    echo "FAIL: $1"$'\n'"--- expected:"$'\n'"$2"$'\n'"--- got:"$'\n'"$3" >&2
    return 1
}

holds() { # check, argument
    case $1 in
    area)
        xs_read_memo
        expect "the result area shows the decoding of '$2'" "$("$decode_lines" "$2")" "$xs_text"
        ;;
    memo)
        xs_read_memo
        expect "the result area holds '$2'" "$2" "$xs_text"
        ;;
    field)
        xs_read_edit
        expect "Edit1 holds '$2'" "$2" "$xs_text"
        ;;
    opened)
        xs_poll 20 test -s "$xs_opened" || true
        expect "the address the browser was given" "$website" "$(cat "$xs_opened" 2>/dev/null)"
        ;;
    *) xs_fail "unknown check: $1" ;;
    esac
}

press() { # xdotool words: "type TEXT" types TEXT, "link" clicks the link
    local words=()
    read -r -a words <<<"$1"
    set -- "${words[@]}"
    while [ $# -gt 0 ]; do
        case $1 in
        type)
            xdotool type --delay 60 "$2"
            shift 2
            ;;
        key)
            shift
            while [ $# -gt 0 ] && [ "$1" != type ]; do
                xdotool key --delay 60 "$1"
                shift
            done
            ;;
        # In the status bar (at 0,423) at 416,3, 72 x 13.
        link)
            : >"$xs_opened"
            xdotool mousemove --window "$xs_win" "$(xs_scaled 452)" "$(xs_scaled 432)" click 1
            shift
            ;;
        *) xs_fail "unknown keys: $1" ;;
        esac
    done
}

start_at() {
    case $1 in
    edit) xs_focus_edit ;;
    memo) xdotool mousemove --window "$xs_win" "$xs_memo_x" "$xs_memo_y" click 1 ;;
    tab) xdotool mousemove --window "$xs_win" "$xs_memo_x" "$xs_memo_y" click 1 key Tab ;;
    -) ;;
    esac
}

run_row() { # name|start|keys|checks|cannot hold on
    local name start keys checks not_on check
    IFS='|' read -r name start keys checks not_on <<<"$1"
    if [ -n "$not_on" ] && [ "${not_on%%:*}" = "$which" ]; then
        echo "skip: $name (${not_on#*: })"
        return
    fi
    start_at "$start"
    press "$keys"
    local ok=1
    IFS=';' read -r -a checks <<<"$checks"
    for check in "${checks[@]}"; do
        read -r what argument <<<"$check"
        holds "$what" "${argument:-}" || ok=0
    done
    run_check "$name" test "$ok" = 1
    if [ "$keys" = "key Return" ]; then
        timeout 30 import -window "$xs_win" "$artifacts/tracklore-$which-$dpi.png"
    fi
}

xs_start "$dpi"
# Without a bare window to compare with, "no icon" (the root window has none).
default_icon=$(icon root)
if [ -n "$bare" ]; then
    xs_window_name='^Bare window$' xs_launch "$bare"
    default_icon=$(icon "$xs_win")
    xs_end "$xs_pid"
fi
xs_launch "$program"
# With no window manager the keyboard focus follows the pointer.
xdotool windowfocus --sync "$xs_win" mousemove --window "$xs_win" "$xs_memo_x" "$xs_memo_y"
xs_idle
for row in "${rows[@]}"; do run_row "$row"; done

# --- The frame, and closing, under a window manager ------------------------------
openbox --sm-disable >"$xs_tmp/openbox.log" 2>&1 &
xs_pids+=($!)
wm_check() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
xs_poll 20 wm_check || xs_fail "openbox did not take over the screen"

width=$(xs_scaled 501) height=$(xs_scaled 442)
size_hints=$(xprop -id "$xs_win" WM_NORMAL_HINTS | tr '\n' ' ')
# Motif hints: functions, then decorations; neither may offer maximising
# (0x10, 0x40). Resizing is ruled out by the size hints: Qt leaves its bits set.
read -r functions decorations < <(xprop -id "$xs_win" _MOTIF_WM_HINTS |
    awk -F'[=,] *' '{ print $3, $4 }')
run_check "a client area of $width x $height" \
    expect "the window's size" "${width}x$height" \
    "$(xdotool getwindowgeometry "$xs_win" | sed -n 's/ *Geometry: //p')"
run_check "the window manager is told the size is fixed" grep -q \
    "minimum size: $width by $height.*maximum size: $width by $height" <<<"$size_hints"
run_check "maximising is not offered" test $((functions & 0x10)) -eq 0 -a $((decorations & 0x40)) -eq 0
run_check "the window carries the program's own icon" test "$(icon "$xs_win")" != "$default_icon"

xdotool windowactivate "$xs_win" 2>/dev/null || true
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$xs_win" ]; }
xs_poll 10 active || xs_fail "the window manager did not activate the window"
xdotool key alt+F4
xs_poll 30 eval '! xs_alive' || xs_fail "the program did not end on Alt+F4"
status=0
wait "$xs_pid" || status=$?
xs_forget "$xs_pid"
run_check "Alt+F4 ends the program with exit code 0" expect "the exit code" 0 "$status"

[ "$checks_failed" -eq 0 ] || xs_fail "$checks_failed of the window's checks failed"
echo "window cases passed ($which, $dpi dpi); screenshot in $artifacts"
