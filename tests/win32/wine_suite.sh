#!/usr/bin/env bash
# The 64-bit Windows program in a real window under wine64, with the same
# checks as the Qt program: the window cases, the bad input and a short soak;
# then what a screen reader gets, and the window at 144 and 192 dpi. All of
# them share one private X server and one Wine prefix made afresh, since
# making the prefix costs most of the time. Last, the start time next to an
# empty window: figures only.
#
# usage: wine_suite.sh TRACKLORE_EXE BARE_WINDOW_EXE ACCESSIBLE_PROBE_EXE DECODE_LINES \
#            WEBSITE_URL ARTIFACT_DIR [SOAK_KEYS, 1000 by default]
set -euo pipefail
exe=$1 bare=$2 probe=$3 decode_lines=$4 website=$5 artifacts=$6 soak_keys=${7:-1000}
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../lib/xsession.sh
. "$tests/lib/xsession.sh"
mkdir -p "$artifacts"

xs_start
xs_wine_ready

failed=()
part() { # name, command...
    local name=$1
    shift
    printf '\n== %s\n' "$name"
    "$@" || failed+=("$name")
}
part "window cases" bash "$tests/window/window_cases.sh" \
    "$exe" "$decode_lines" "$website" "$artifacts" 96 "$bare"
part "bad input" bash "$tests/badinput/bad_input_test.sh" "$exe" "$decode_lines"
part "soak, $soak_keys keys" bash "$tests/soak/soak.sh" "$exe" "$decode_lines" "$soak_keys"

# The probe asks the running window for each control's accessible object, as
# a screen reader does, and fails unless names, descriptions and roles are
# the form description's. What each call returned goes to the artifacts.
accessible_texts() {
    local report="$artifacts/accessible-texts.txt" status=0
    xs_dpi=96
    xs_launch "$exe"
    timeout 60 wine "$probe" </dev/null >"$report" 2>/dev/null || status=$?
    xs_end "$xs_pid"
    sed 's/^/  /' "$report"
    [ "$status" = 0 ]
}
part "what a screen reader gets" accessible_texts

# --- At other display scales ------------------------------------------------------
# One pass at a given dpi: the dpi goes into the prefix, the program starts
# afresh, and its window must be the 96-dpi layout scaled, with its text
# drawn at the scaled size and the decoding unchanged. The text is measured
# in a screenshot (kept as tracklore-wine-DPIdpi.png) and compared with the
# same measurements at 96 dpi, which the first pass takes.
declare -A ink_at_96=()

# Width and height of what is drawn in a part of a screenshot: the box around
# every pixel there darker than the background.
ink_box() { # png left top width height
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 70% -negate \
        -trim -format '%w %h' info: 2>/dev/null
}

# Within 5 % (and 2 pixels) of the 96-dpi figure scaled to the session's dpi.
scales_with() { # measured at-96
    local expected slack
    expected=$(xs_scaled "$2")
    slack=$((expected / 20 + 2))
    [ "$1" -ge $((expected - slack)) ] && [ "$1" -le $((expected + slack)) ]
}

within_a_pixel() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; } # shown expected

at_dpi() { # dpi
    local dpi=$1
    echo "--- at $dpi dpi"
    xs_dpi=$dpi
    # The form description's client area, 501 x 442 at 96 dpi.
    local width height geometry
    width=$(xs_scaled 501) height=$(xs_scaled 442)
    xs_launch "$exe"
    geometry=$(xdotool getwindowgeometry "$xs_win" | sed -n 's/ *Geometry: //p')
    echo "client area at $dpi dpi: $geometry"
    run_check "at $dpi dpi a client area $width wide, within a pixel" \
        within_a_pixel "${geometry%x*}" "$width"
    run_check "at $dpi dpi a client area $height high, within a pixel" \
        within_a_pixel "${geometry#*x}" "$height"

    xdotool windowfocus --sync "$xs_win"
    xs_focus_edit
    xdotool type --delay 60 ST3500418AS
    xdotool key Return
    xs_read_memo
    run_check "at $dpi dpi ST3500418AS and Enter decode as at 96 dpi" \
        test "$xs_text" = "$("$decode_lines" ST3500418AS)"
    # A click at the field's right end leaves the caret after the text, and
    # Memo1, no longer focused, hides the selection the read-back made.
    xdotool mousemove --window "$xs_win" "$(xs_scaled 485)" "$(xs_scaled 59)" click 1

    # Parts that each hold one text and nothing else: the prompt above the
    # field; the left of Edit1, away from the caret; Memo1 inside its border;
    # the status bar, which holds only the link.
    local -A part=(
        [prompt]="0 0 $(xs_scaled 200) $(xs_scaled 23)"
        [field]="$(xs_scaled 12) $(xs_scaled 28) $(xs_scaled 200) $(xs_scaled 62)"
        [area]="$(xs_scaled 4) $(xs_scaled 116) $(xs_scaled 493) $(xs_scaled 303)"
        [link]="0 $((height - $(xs_scaled 19))) $width $(xs_scaled 19)"
    )
    local -A ink=()
    local names=(prompt field area link) name shot="$artifacts/tracklore-wine-${dpi}dpi.png"
    # Screenshots until two in a row measure the same: the window has
    # finished drawing.
    local measured='' before=none tries=0
    while [ "$measured" != "$before" ] && [ "$tries" -lt 20 ]; do
        before=$measured measured='' tries=$((tries + 1))
        sleep 0.2
        timeout 30 import -window "$xs_win" "$shot"
        for name in "${names[@]}"; do
            # shellcheck disable=SC2086 # left top width height
            ink[$name]=$(ink_box "$shot" ${part[$name]})
            measured+="${ink[$name]};"
        done
    done
    echo "screenshot: $shot"
    xs_end "$xs_pid"

    for name in "${names[@]}"; do
        echo "  $name's text: ${ink[$name]% *} wide, ${ink[$name]#* } high"
        if [ "$dpi" = 96 ]; then
            ink_at_96[$name]=${ink[$name]}
            continue
        fi
        run_check "at $dpi dpi the $name's text is drawn as high as at 96 dpi, scaled" \
            scales_with "${ink[$name]#* }" "${ink_at_96[$name]#* }"
        # The field's part is cut off at its right on purpose.
        [ "$name" = field ] ||
            run_check "at $dpi dpi the $name's text is as wide as at 96 dpi, scaled: nothing clipped" \
                scales_with "${ink[$name]% *}" "${ink_at_96[$name]% *}"
    done
}
display_scales() {
    local dpi before=$checks_failed
    for dpi in 96 144 192; do at_dpi "$dpi"; done
    [ "$checks_failed" -eq "$before" ]
}
part "at other display scales" display_scales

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
