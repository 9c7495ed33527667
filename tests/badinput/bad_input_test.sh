#!/usr/bin/env bash
# Feeds the real window, through real X key events, the input a user can
# throw at it by accident or on purpose: a paste of the field's full 32,767
# characters followed by a key, control characters from Ctrl combinations,
# characters outside the Basic Multilingual Plane, and Chinese text. After
# each, the program must still run and its result area must hold exactly
# what the decoding core gives for the field's text. The program is the Qt
# one, or the Windows one (a .exe) under wine64.
#   bad_input_test.sh <tracklore binary or .exe> <decode_lines binary>
set -euo pipefail
tracklore=$1
decode_lines=$2
# shellcheck source=../lib/xsession.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/xsession.sh"

failures=0
check() { # case name, the field text the last key was decoded on
    local expected
    expected=$("$decode_lines" "$2" "$lone_surrogate")
    xs_alive || xs_fail "$1: the program is gone"
    xs_read_memo
    if [ "$xs_text" != "$expected" ]; then
        echo "FAIL $1: result area differs from the decoding of the field's text"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$xs_text") | cut -c1-160 | head -n 20 || true
        failures=$((failures + 1))
    else
        echo "ok   $1 ($(printf '%s' "$expected" | grep -c '' || true) lines)"
    fi
}

clear_field() {
    xs_focus_edit
    xdotool key ctrl+a BackSpace
}

# Types a text (slowly: xdotool drops non-ASCII characters at speed), then
# Enter, which decodes the whole text; checks the field got every character.
type_and_check() { # case name, text
    clear_field
    xdotool type --delay "$type_delay" "$2"
    xdotool key Return
    xs_read_edit
    [ "$xs_text" = "$2" ] || xs_fail "$1: the field holds '$xs_text', not '$2'"
    check "$1" "$2"
}

# What the clipboard gives for half a surrogate pair; how slowly to type
# what is not ASCII (xdotool maps each such character to a spare key, and
# Wine is slower than Qt to take up the new keyboard map).
if [[ $tracklore == *.exe ]]; then
    lone_surrogate=$'\uFFFD' type_delay=150
else
    lone_surrogate='?' type_delay=50
fi

xs_start
xs_launch "$tracklore"

# Pastes a text and presses Enter, which decodes the whole paste and adds
# nothing to it; then the field must hold all of it.
paste_and_check() { # case name, text
    printf '%s' "$2" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    local holder=$!
    xs_pids+=("$holder")
    sleep 0.3
    clear_field
    xdotool key ctrl+v Return
    check "$1" "$2"
    xs_end "$holder"
    xs_read_edit
    [ "${#xs_text}" -eq "${#2}" ] ||
        xs_fail "$1: the field holds ${#xs_text} characters after the paste, not ${#2}"
}

# The longest text the field takes, as a Seagate model and then padding, so
# that the result lines stay short.
paste_and_check "paste of 32767 characters after a Seagate model, then Enter" \
    "ST3500418AS$(head -c 32756 /dev/zero | tr '\0' 'x')"
# As long, with a Western Digital prefix and nothing but digits after it: one
# capacity line of 32,765 digits.
if [[ $tracklore == *.exe ]]; then
    # Wine's multi-line edit needs minutes to lay out one unbroken line that
    # long (11 s for 10,000 digits).
    echo "skip paste of 32767 digits after WD, then Enter (Wine's multi-line edit is too slow for one line that long)"
else
    paste_and_check "paste of 32767 digits after WD, then Enter" "WD$(head -c 32765 /dev/zero | tr '\0' '7')"
fi

# Ctrl combinations that give control characters (and some that give none).
# Whatever they leave in the field, the result area must be its decoding
# (the read-back's own Ctrl+A and Ctrl+C decode the same text).
clear_field
xdotool type ST3500418AS
for letter in b d e f g h i j l m n o p q r s t w bracketleft backslash bracketright \
    space 2 6 minus; do
    xdotool key "ctrl+$letter"
done
xs_alive || xs_fail "Ctrl combinations ended the program"
xs_read_edit
check "Ctrl combinations" "$xs_text"
clear_field
xdotool type ST3500418AS
xdotool key ctrl+m ctrl+h ctrl+bracketleft
xs_read_edit
check "Ctrl+M, Ctrl+H, Ctrl+[ after a whole model" "$xs_text"

type_and_check "a character outside the BMP between the letters" "WD5000😀AAKS"
type_and_check "a character outside the BMP split by the capacity slice" "ST35😀418AS"
type_and_check "Chinese text before a model" "希捷ST3500418AS"
type_and_check "Chinese text after a model" "ST3500418AS硬盘"
type_and_check "Chinese text inside a Western Digital model" "WD5000西部数据AAKS"

xs_alive || xs_fail "the program is gone"
[ "$failures" -eq 0 ] || exit 1
echo "bad input: all cases passed"
