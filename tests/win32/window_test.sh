#!/usr/bin/env bash
# Runs the 64-bit Windows program in a real window under wine64 on a private
# Xvfb display, in a Wine prefix of its own made afresh. It drives the window
# with real key and mouse events (XTEST), reads the result area back through
# the clipboard, checks that the link reaches the host's browser, keeps a
# screenshot, asks for the controls' accessible texts as a screen reader does,
# prints how long the window takes to come up next to an empty window, and
# checks the window at 144 and 192 dpi.
#
# usage: window_test.sh TRACKLORE_EXE BARE_WINDOW_EXE ACCESSIBLE_PROBE_EXE WEBSITE_URL ARTIFACT_DIR
set -euo pipefail

exe=$1 bare_exe=$2 probe_exe=$3 website=$4 artifacts=$5
mkdir -p "$artifacts"

work=$(mktemp -d "${TMPDIR:-/tmp}/tracklore-wine.XXXXXX")
xvfb_pid='' app_pid='' clip_pid=''
cleanup() {
    local status=$?
    set +e
    trap - EXIT
    [ -n "$clip_pid" ] && kill "$clip_pid" 2>/dev/null
    if [ -d "$work/prefix" ]; then
        timeout 30 wineserver -k 2>/dev/null
        timeout 30 wineserver -w 2>/dev/null
    fi
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# --- A private display and a private Wine prefix ------------------------------
unset DISPLAY WAYLAND_DISPLAY
export HOME="$work/home" WINEPREFIX="$work/prefix"
export XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
export WINEDEBUG=-all LANG=C.UTF-8
# No Mono, no Gecko (they would ask to be downloaded), no menu entries on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME" "$work/bin" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Wine hands web addresses to the host through winebrowser, which runs the
# first xdg-open on PATH: this one writes down what it was given.
opened="$work/opened"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$opened"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# Room for the window at 200 %.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" </dev/null \
    >/dev/null 2>&1 &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

echo "Making a Wine prefix (this takes a while)"
timeout 300 wineboot --init </dev/null >/dev/null 2>&1 || fail "wineboot did not finish"

# --- Reading and driving the window -------------------------------------------
window_of() { # title
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true
}

start() { # exe title; sets app_pid and window
    wine "$1" </dev/null >/dev/null 2>&1 &
    app_pid=$!
    window=
    local deadline=$((SECONDS + 60))
    while [ -z "$window" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no window \"$2\" came up"
        window=$(window_of "$2")
        [ -n "$window" ] || sleep 0.02
    done
}

# With no window manager the keyboard follows the pointer.
focus() {
    xdotool mousemove --window "$window" 250 300
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.3
}

close() { # Alt+F4, as a user closes the window; sets exit_code
    focus
    xdotool key alt+F4
    wait_for 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program did not end on Alt+F4"
    exit_code=0
    wait "$app_pid" || exit_code=$?
    app_pid=
}

marker="clipboard-marker-$$"

# Enters Memo1 with Tab, copies its whole text into `shown` and goes back
# with Shift+Tab. An empty area copies nothing, which leaves the marker on the
# clipboard.
read_area() {
    printf '%s' "$marker" | xclip -i -selection clipboard -quiet >/dev/null 2>&1 &
    clip_pid=$!
    wait_for 5 clipboard_is "$marker" || fail "could not put a marker on the clipboard"
    xdotool key --delay 100 Tab ctrl+a ctrl+c
    wait_for 3 copied || shown=
    kill "$clip_pid" 2>/dev/null || true
    wait "$clip_pid" 2>/dev/null || true
    clip_pid=
    xdotool key --delay 100 shift+Tab
}
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
# While the clipboard changes hands it reads as empty: that is no copy yet.
copied() {
    shown=$(clipboard)
    [ -n "$shown" ] && [ "$shown" != "$marker" ]
}

failures=0
check() { # name command...
    local name=$1
    shift
    if "$@"; then
        echo "ok: $name"
    else
        echo "FAIL: $name" >&2
        failures=$((failures + 1))
    fi
}

# --- What a screen reader gets ------------------------------------------------
# The probe asks the running window for each control's accessible object, as a
# screen reader does, and fails unless names, descriptions and roles are the
# form description's. What each call returned goes to the artifacts.
check_accessible_texts() {
    local report="$artifacts/accessible-texts.txt" status=0
    timeout 60 wine "$probe_exe" </dev/null >"$report" 2>/dev/null || status=$?
    sed 's/^/  /' "$report"
    check "Edit1, Memo1 and the link announce the described names, descriptions and roles" \
        [ "$status" = 0 ]
}

# --- The scenario ---------------------------------------------------------------
seagate_lines='硬盘厂家：希捷
硬盘尺寸：3.5英寸，厚度为25mm的半高速硬盘
硬盘大小：500GB
硬盘缓存：16MB
硬盘盘片:1片
硬盘版本号：8'
declare -A area_text=(
    [ST3500418A]="$seagate_lines
硬盘接口：Ultra ATA，即普通IDE/EIDE接口，这是大多数桌面硬盘所采用的接口类型;"
    [ST3500418AS]="$seagate_lines
硬盘接口：Serial ATA，即 SATA 硬盘接口;"
    [wd]='硬盘厂家：西部数据
硬盘容量：GB
硬盘尺寸：未识别
硬盘系列：未识别'
    [T3500418]='' # neither maker's: no lines
)

# name | what is pressed in Edit1 | the text whose decoding the area then
# shows. Between rows, read_area leaves Edit1 entered by keyboard, its text
# all selected.
steps=(
    "typing ST3500418AS shows the decoding of ST3500418A|type ST3500418AS|ST3500418A"
    "Enter decodes the whole field|key Return|ST3500418AS"
    "Backspace decodes the text before the deletion|key End BackSpace BackSpace|ST3500418A"
    "Home and Delete change the field but not the area|key Home Delete|ST3500418A"
    "Escape decodes the field as Delete left it|key Escape|T3500418"
    "entering the field by keyboard selects its text, which typing replaces|key w d Return|wd"
)

# The icon of a window of no icon of its own: Wine's default.
icon_of_window() { xprop -id "$window" -f _NET_WM_ICON 32c _NET_WM_ICON | md5sum; }
start "$bare_exe" 'Bare window'
default_icon=$(icon_of_window)
close

start "$exe" Tracklore
focus

# What Wine tells the X server about the window, taken from its Win32 styles.
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
size_hints=$(xprop -id "$window" WM_NORMAL_HINTS)
# Functions move, minimise and close; decorations border, title, system menu
# and minimise. Neither resizing nor maximising.
motif_hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
check "a client area of 501 x 442" [ "$geometry" = 501x442 ]
check "a fixed size" grep -q 'minimum size: 501 by 442.*maximum size: 501 by 442' \
    <<<"$(tr '\n' ' ' <<<"$size_hints")"
check "system menu and minimise only" grep -q '= 0x3, 0x2c, 0x3a,' <<<"$motif_hints"
check "the program's own icon on the window" [ "$(icon_of_window)" != "$default_icon" ]
check_accessible_texts

# The focus starts in Memo1: an x typed now lands there, and Tab then moves to
# Edit1 without leaving a tab behind. The first decode wipes the x.
xdotool type --delay 100 x
xdotool key Tab

for row in "${steps[@]}"; do
    IFS='|' read -r name keys expected <<<"$row"
    read -r how what <<<"$keys"
    if [ "$how" = type ]; then
        xdotool type --delay 120 "$what"
    else
        # shellcheck disable=SC2086 # one key name per word
        xdotool key --delay 120 $what
    fi
    sleep 0.3
    read_area
    if [ "$shown" = "${area_text[$expected]}" ]; then
        echo "ok: $name"
    else
        echo "FAIL: $name"$'\n'"--- expected:"$'\n'"${area_text[$expected]}"$'\n'"--- shown:"$'\n'"$shown" >&2
        failures=$((failures + 1))
    fi
    if [ "$expected" = ST3500418AS ]; then
        timeout 30 import -window "$window" "$artifacts/tracklore-wine.png"
        echo "screenshot: $artifacts/tracklore-wine.png"
    fi
done

# The link sits in the status bar, 416,3 within it; the bar is at 0,423.
xdotool mousemove --window "$window" 440 432 click 1
wait_for 20 test -s "$opened" || true
check "the link opens $website in the host's browser" [ "$(cat "$opened" 2>/dev/null)" = "$website" ]

close
check "Alt+F4 ends the program with exit code 0" [ "$exit_code" = 0 ]
[ "$failures" -eq 0 ] || fail "$failures of the window's checks failed"

# --- Start time, against an empty window -----------------------------------------
# From starting the process to its window showing, with Wine already warm.
# Figures only: they depend on the machine.
time_start() { # exe title; sets ms
    local begin end
    begin=$(date +%s%N)
    start "$1" "$2"
    end=$(date +%s%N)
    close
    ms=$(((end - begin) / 1000000))
}
median() { tr ' ' '\n' <<<"$*" | sort -n | sed -n "$((($# + 1) / 2))p"; }

bare_ms=() app_ms=()
for _ in 1 2 3 4 5; do
    time_start "$bare_exe" 'Bare window'
    bare_ms+=("$ms")
    time_start "$exe" Tracklore
    app_ms+=("$ms")
done
echo "start time under Wine, median of 5 (ms): tracklore.exe $(median "${app_ms[@]}")," \
    "bare window $(median "${bare_ms[@]}")"
echo "  tracklore.exe: ${app_ms[*]}"
echo "  bare window:   ${bare_ms[*]}"

# --- At other display scales ----------------------------------------------------
# One pass at a given dpi, on its own: the dpi goes into the prefix, the
# program starts afresh, and its window must be the 96-dpi layout scaled, with
# its text drawn at the scaled size and the decoding unchanged. The text is
# measured in a screenshot (kept as tracklore-wine-DPIdpi.png) and compared
# with the same measurements at 96 dpi, which the first pass takes.
declare -A ink_at_96=()

# A length of the form description at $2 dpi, rounded as the program rounds.
scaled() { echo $((($1 * $2 + 48) / 96)); } # pixels dpi

# Width and height of what is drawn in a part of a screenshot: the box around
# every pixel there darker than the background.
ink_box() { # png left top width height
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 70% -negate \
        -trim -format '%w %h' info: 2>/dev/null
}

# Within 5 % (and 2 pixels) of the 96-dpi figure scaled.
scales_with() { # measured at-96 dpi
    local expected slack
    expected=$(scaled "$2" "$3")
    slack=$((expected / 20 + 2))
    [ "$1" -ge $((expected - slack)) ] && [ "$1" -le $((expected + slack)) ]
}

within_a_pixel() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; } # shown expected

check_at_dpi() { # dpi
    local dpi=$1
    [ "$dpi" = 96 ] || [ -n "${ink_at_96[area]:-}" ] || check_at_dpi 96
    echo "--- at $dpi dpi"
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        </dev/null >/dev/null 2>&1 || fail "could not set the dpi to $dpi"
    timeout 60 wineserver -w || true

    at_dpi() { scaled "$1" "$dpi"; }
    # The form description's client area, 501 x 442 at 96 dpi.
    local width height geometry
    width=$(at_dpi 501) height=$(at_dpi 442)
    start "$exe" Tracklore
    focus
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
    echo "client area at $dpi dpi: $geometry"
    check "at $dpi dpi a client area $width wide, within a pixel" \
        within_a_pixel "${geometry%x*}" "$width"
    check "at $dpi dpi a client area $height high, within a pixel" \
        within_a_pixel "${geometry#*x}" "$height"

    # Into Edit1 with a click, then the keys of the scenario at 96 dpi.
    xdotool mousemove --window "$window" "$(at_dpi 250)" "$(at_dpi 59)" click 1
    sleep 0.3
    xdotool type --delay 120 ST3500418AS
    xdotool key Return
    sleep 0.3
    read_area
    check "at $dpi dpi ST3500418AS and Enter decode as at 96 dpi" \
        [ "$shown" = "${area_text[ST3500418AS]}" ]

    # A click at the field's right end takes away the selection that the way
    # back from the area made, and leaves the caret after the text.
    xdotool mousemove --window "$window" "$(at_dpi 485)" "$(at_dpi 59)" click 1

    # Parts that each hold one text and nothing else: the prompt above the
    # field; the left of Edit1, away from the caret; Memo1 inside its border;
    # the status bar, which holds only the link.
    local -A part=(
        [prompt]="0 0 $(at_dpi 200) $(at_dpi 23)"
        [field]="$(at_dpi 12) $(at_dpi 28) $(at_dpi 200) $(at_dpi 62)"
        [area]="$(at_dpi 4) $(at_dpi 116) $(at_dpi 493) $(at_dpi 303)"
        [link]="0 $((height - $(at_dpi 19))) $width $(at_dpi 19)"
    )
    local -A ink=()
    local names=(prompt field area link) name shot="$artifacts/tracklore-wine-${dpi}dpi.png"
    # Screenshots until two in a row measure the same: the window has
    # finished drawing.
    local measured='' before=none tries=0
    while [ "$measured" != "$before" ] && [ "$tries" -lt 20 ]; do
        before=$measured measured='' tries=$((tries + 1))
        sleep 0.2
        timeout 30 import -window "$window" "$shot"
        for name in "${names[@]}"; do
            # shellcheck disable=SC2086 # left top width height
            ink[$name]=$(ink_box "$shot" ${part[$name]})
            measured+="${ink[$name]};"
        done
    done
    echo "screenshot: $shot"
    close

    for name in "${names[@]}"; do
        echo "  $name's text: ${ink[$name]% *} wide, ${ink[$name]#* } high"
        if [ "$dpi" = 96 ]; then
            ink_at_96[$name]=${ink[$name]}
            continue
        fi
        check "at $dpi dpi the $name's text is drawn as high as at 96 dpi, scaled" \
            scales_with "${ink[$name]#* }" "${ink_at_96[$name]#* }" "$dpi"
        # The field's part is cut off at its right on purpose.
        [ "$name" = field ] ||
            check "at $dpi dpi the $name's text is as wide as at 96 dpi, scaled: nothing clipped" \
                scales_with "${ink[$name]% *}" "${ink_at_96[$name]% *}" "$dpi"
    done
}

check_at_dpi 144
check_at_dpi 192
[ "$failures" -eq 0 ] || fail "$failures of the checks at other display scales failed"
