#!/usr/bin/env bash
# Runs the built program under a private X server, types into it with real X
# key events (xdotool) and reads the result area back as a user would: select
# all, copy, and read the clipboard.
#
# usage: window_test.sh PROGRAM WEBSITE_URL ARTIFACT_DIR
# Leaves screenshots in ARTIFACT_DIR: tracklore-window.png, tracklore-scale2.png.
set -euo pipefail

program=$1
website=$2
artifacts=$3

work=$(mktemp -d)
pids=() # every process started here, in the order started

cleanup() {
    local status=$? i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    if [ "$status" -ne 0 ]; then
        for log in "$work"/*.log; do
            [ -s "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# poll SECONDS COMMAND...: runs COMMAND until it succeeds, or fails after SECONDS.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# --- A private X server, and an environment that reaches nothing outside -----
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
poll 20 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
mkdir -m 700 "$work/runtime" "$work/config"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_IM_MODULE XMODIFIERS WAYLAND_DISPLAY

# The desktop's opener of web addresses, replaced by one that writes them down.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# --- Helpers ------------------------------------------------------------------
app_window() {
    { xdotool search --onlyvisible --name '^Tracklore$' 2>/dev/null || true; } | head -n 1
}

start_app() { # [VAR=VALUE...]: starts the program, sets $app and $win
    env "$@" "$program" >>"$work/app.log" 2>&1 &
    app=$!
    pids+=("$app")
    local started=$EPOCHREALTIME
    win=
    until [ -n "$win" ]; do
        kill -0 "$app" 2>/dev/null || fail "the program ended before it showed its window"
        [ "${EPOCHREALTIME%.*}" -lt $((${started%.*} + 20)) ] || fail "no window after 20 s"
        sleep 0.02
        win=$(app_window)
    done
    awk -v a="$started" -v b="$EPOCHREALTIME" \
        'BEGIN { printf "window shown after about %d ms\n", (b - a) * 1000 }'
}

is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ]; }

activate() { # with the window manager: makes the window the active one
    xdotool windowactivate "$win" 2>/dev/null || true
    poll 10 is_active || fail "the window manager did not activate the window"
}

close_app() { # closes the window the way a user does, and checks the exit code
    activate
    xdotool key alt+F4
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || fail "closing the window ended the program with exit code $status"
}

size_of() { # WINDOW: prints WIDTHxHEIGHT
    xwininfo -id "$1" | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w "x" h }'
}

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }

clipboard_is() { [ "$(clipboard)" = "$1" ]; }
clipboard_is_not() { # and is not empty either, as it is while its owner changes
    local now
    now=$(clipboard)
    [ -n "$now" ] && [ "$now" != "$1" ]
}

# copy KEYS...: presses KEYS (which end in a copy) and prints what they copied.
# An empty selection copies nothing, so a marker goes on the clipboard first.
copy() {
    local marker="marker $RANDOM$RANDOM"
    printf %s "$marker" | xclip -quiet -selection clipboard 2>/dev/null &
    pids+=($!)
    poll 5 clipboard_is "$marker" || fail "could not put a marker on the clipboard"
    xdotool key --delay 40 "$@"
    if poll 5 clipboard_is_not "$marker"; then clipboard; fi
}

# With the focus in Edit1: the text of the result area. Shift+Tab and Tab take
# no part in decoding; End leaves Edit1 as it was, the cursor at the end.
area() {
    copy shift+Tab ctrl+a ctrl+c
    xdotool key --delay 40 Tab End
}

# With the focus in Edit1: the field's text. Its Ctrl+C decodes, like any
# Ctrl+letter, so the area is read before.
field() { copy shift+Tab Tab ctrl+c; }

expect() { # WHAT EXPECTED ACTUAL
    [ "$3" = "$2" ] || fail "$1: expected
$2
but got
$3"
}

seagate_lines='硬盘厂家：希捷
硬盘尺寸：3.5英寸，厚度为25mm的半高速硬盘
硬盘大小：500GB
硬盘缓存：16MB
硬盘盘片:1片
硬盘版本号：8'
decoded_A="$seagate_lines
硬盘接口：Ultra ATA，即普通IDE/EIDE接口，这是大多数桌面硬盘所采用的接口类型;"
decoded_AS="$seagate_lines
硬盘接口：Serial ATA，即 SATA 硬盘接口;"

# --- Typing, with no window manager ---------------------------------------------
start_app
# X keyboard focus follows the pointer here: focus the window and keep the
# pointer on it, over the result area.
xdotool windowfocus "$win"
xdotool mousemove --window "$win" 250 250
sleep 0.3

# The window starts with the focus in Memo1; Tab goes on to Edit1.
xdotool key Tab
xdotool type --delay 40 ST3500418AS
expect "after typing ST3500418AS (the decoding of ST3500418A)" "$decoded_A" "$(area)"

xdotool key Return
sleep 0.3
import -window "$win" "$artifacts/tracklore-window.png"
expect "after Enter (the decoding of ST3500418AS)" "$decoded_AS" "$(area)"

# The first Backspace decodes ST3500418AS, the second the ST3500418A before it.
xdotool key --delay 40 BackSpace BackSpace
expect "after two Backspaces (the decoding of ST3500418A)" "$decoded_A" "$(area)"

xdotool key --delay 40 Home Delete
expect "after Home and Delete (the area as it was)" "$decoded_A" "$(area)"
expect "the field after Home and Delete" "T3500418" "$(field)"

# The link sits in the status bar (at 0,423) at 416,3, 72 x 13.
xdotool mousemove --window "$win" $((416 + 36)) $((423 + 3 + 6)) click 1
poll 10 test -s "$work/opened" || fail "the link's click reached no xdg-open"
expect "the address xdg-open received" "$website" "$(cat "$work/opened")"

# --- Size hints and closing, under a window manager -----------------------------
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
poll 20 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || fail "openbox did not start"
wm_check() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
poll 20 wm_check || fail "openbox did not take over the screen"

check_fixed_size() { # WIDTH HEIGHT
    local hints
    hints=$(xprop -id "$win" WM_NORMAL_HINTS)
    if ! grep -q "program specified minimum size: $1 by $2" <<<"$hints" ||
        ! grep -q "program specified maximum size: $1 by $2" <<<"$hints"; then
        fail "the window manager is not told the size is fixed at $1 x $2:
$hints"
    fi
    expect "the window's size" "${1}x$2" "$(size_of "$win")"
    # Motif hints: functions, then decorations; neither may offer maximise.
    local motif functions decorations
    motif=$(xprop -id "$win" _MOTIF_WM_HINTS)
    functions=$(awk -F'[=,] *' '{ print $3 }' <<<"$motif")
    decorations=$(awk -F'[=,] *' '{ print $4 }' <<<"$motif")
    if [ $((functions & 0x10)) -ne 0 ] || [ $((decorations & 0x40)) -ne 0 ]; then
        fail "the window offers to maximise: $motif"
    fi
}
check_fixed_size 501 442
close_app

# --- Twice the scale: the same layout, doubled ------------------------------------
start_app QT_SCALE_FACTOR=2
check_fixed_size 1002 884
activate
xdotool key Tab
xdotool type --delay 40 ST3500418AS
xdotool key Return
sleep 0.5
import -window "$win" "$artifacts/tracklore-scale2.png"
expect "at twice the scale, after ST3500418AS and Enter" "$decoded_AS" "$(area)"
close_app

echo "window test passed; screenshots in $artifacts"
