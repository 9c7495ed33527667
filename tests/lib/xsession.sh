# shellcheck shell=bash
# shellcheck disable=SC2034 # xs_win, xs_text, xs_status are for the sourcing script
# Sourced by the scripts that drive a real Tracklore window: a private Xvfb,
# an environment with no session bus, helpers to type into the window and to
# read its result area back as a user would (select all, copy), and cleanup
# of every process started here, by its pid, however the script ends.
#
#   xs_start [DPI]            start Xvfb, export DISPLAY and a clean environment;
#                             the programs then run at DPI (96 by default)
#   xs_launch CMD...          start the program, wait for its window: $xs_pid, $xs_win.
#                             A Windows program (*.exe) runs under wine64, in a
#                             prefix made afresh for the session
#   xs_at_exit CMD            run CMD (eval'd) at exit, before the processes are ended
#   xs_end PID / xs_forget PID    end a process started here / drop one that ended
#   xs_focus_edit             put the keyboard focus into Edit1, caret at the end
#   xs_read_memo / xs_read_edit   set $xs_text to the text of Memo1 / Edit1
#                             (the focus is then in Memo1 / Edit1)
#   xs_close CLOSE_WINDOW     close the window, wait for the program: $xs_status
#   xs_rss_kb                 resident memory of the program in kB
#   xs_idle                   wait until the program has stopped working
#   xs_scaled PIXELS          a length at 96 dpi, at the session's dpi, rounded as
#                             the programs round
#   run_check / run_checks    named checks, from checks.sh beside this file
#   $xs_opened                the file the stand-in xdg-open writes addresses to
#
# A script started from one that holds a session (XS_SESSION is exported)
# shares its X server and Wine prefix rather than making its own: making a
# prefix costs far more than anything the tests then do in it.

# shellcheck source=../lib/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

xs_tmp=$(mktemp -d)
xs_dpi=96
xs_pids=()
xs_exit_cmds=()

xs_cleanup() {
    local i
    for ((i = 0; i < ${#xs_exit_cmds[@]}; i++)); do eval "${xs_exit_cmds[i]}" || true; done
    # Newest first, so the X server goes last.
    for ((i = ${#xs_pids[@]} - 1; i >= 0; i--)); do
        kill "${xs_pids[i]}" 2>/dev/null || true
    done
    for ((i = ${#xs_pids[@]} - 1; i >= 0; i--)); do
        wait "${xs_pids[i]}" 2>/dev/null || true
    done
    rm -rf "$xs_tmp"
}
trap xs_cleanup EXIT
trap 'exit 130' INT TERM

xs_at_exit() { xs_exit_cmds+=("$1"); }

# Drops a process that has ended from the list, so that a later process
# given the same pid is never hit.
xs_forget() { # pid
    local p kept=()
    for p in "${xs_pids[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
    xs_pids=("${kept[@]}")
}

# Ends one process started here.
xs_end() { # pid
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    xs_forget "$1"
}

xs_fail() {
    echo "FAIL: $*" >&2
    if [ -s "$xs_tmp/app.log" ]; then
        echo "--- program output:" >&2
        tail -n 40 "$xs_tmp/app.log" >&2
    fi
    exit 1
}

# shellcheck disable=SC2120 # the dpi is optional
xs_start() { # [dpi]
    xs_dpi=${1:-96}
    unset WAYLAND_DISPLAY SESSION_MANAGER QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
        QT_IM_MODULE XMODIFIERS
    export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
    if [ -n "${XS_SESSION:-}" ]; then
        xs_opened=$XS_SESSION/opened
        return
    fi
    mkdir -m 700 "$xs_tmp/runtime" "$xs_tmp/config" "$xs_tmp/bin"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$xs_tmp/display" >"$xs_tmp/xvfb.log" 2>&1 </dev/null &
    xs_pids+=($!)
    xs_poll 10 test -s "$xs_tmp/display" || xs_fail "Xvfb did not start: $(cat "$xs_tmp/xvfb.log")"
    DISPLAY=":$(head -n1 "$xs_tmp/display")"
    export DISPLAY XS_SESSION=$xs_tmp
    export XDG_RUNTIME_DIR="$xs_tmp/runtime" XDG_CONFIG_HOME="$xs_tmp/config"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$xs_tmp/no-session-bus"
    # The desktop's opener of web addresses (Qt runs it, and so does Wine's
    # winebrowser), replaced by one that writes them down.
    xs_opened=$xs_tmp/opened
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$xs_opened" >"$xs_tmp/bin/xdg-open"
    chmod +x "$xs_tmp/bin/xdg-open"
    export PATH="$xs_tmp/bin:$PATH"
}

# xs_scaled PIXELS: a length of the form description at the session's dpi,
# to the nearest pixel, halves up, as both programs round.
xs_scaled() { echo $((($1 * xs_dpi + 48) / 96)); }

# xs_poll SECONDS COMMAND...: runs COMMAND until it succeeds; fails after SECONDS.
xs_poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# The session's Wine prefix, made on first use; the display's dpi is the
# prefix's LogPixels, set before each start.
xs_wine_ready() {
    if [ -z "${WINEPREFIX:-}" ]; then
        export WINEPREFIX="$XS_SESSION/prefix" HOME="$XS_SESSION/home" WINEDEBUG=-all
        # No Mono, no Gecko (they would ask to be downloaded), no menu entries.
        export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
        mkdir -p "$HOME"
        echo "Making a Wine prefix (this takes a while)"
        timeout 300 wineboot --init </dev/null >"$xs_tmp/wineboot.log" 2>&1 ||
            xs_fail "wineboot did not finish: $(tail -n 5 "$xs_tmp/wineboot.log")"
        # Only the session's owner ends the prefix's wineserver.
        xs_at_exit 'timeout 30 wineserver -k 2>/dev/null; timeout 30 wineserver -w 2>/dev/null'
    fi
    # A fresh prefix has 96; a change is read by programs started after the
    # wineserver that wrote it has ended.
    [ "$(cat "$XS_SESSION/logpixels" 2>/dev/null || echo 96)" = "$xs_dpi" ] && return
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$xs_dpi" /f \
        >/dev/null 2>&1 || xs_fail "could not set LogPixels to $xs_dpi"
    timeout 60 wineserver -w || xs_fail "the wineserver did not end after setting LogPixels"
    echo "$xs_dpi" >"$XS_SESSION/logpixels"
}

# Starts the program and waits (up to $xs_launch_timeout seconds, 60 by
# default) until its main window is mapped.
xs_launch() {
    # Where Edit1 and Memo1 are clicked: places within the client area, from
    # the form description, at the dpi the program runs at.
    xs_edit_x=$(xs_scaled 250) xs_edit_y=$(xs_scaled 59)
    xs_memo_x=$(xs_scaled 250) xs_memo_y=$(xs_scaled 260)
    local run=("$@")
    if [[ $1 == *.exe ]]; then
        xs_wine_ready
        run=(wine "$@") # the wine process becomes the program: the same pid
    elif [ "$xs_dpi" != 96 ]; then
        run=(env "QT_SCALE_FACTOR=$(awk -v d="$xs_dpi" 'BEGIN { print d / 96 }')" "$@")
    fi
    "${run[@]}" >"$xs_tmp/app.log" 2>&1 </dev/null &
    xs_pid=$!
    xs_pids+=("$xs_pid")
    xs_win=$(timeout "${xs_launch_timeout:-60}" xdotool search --sync --onlyvisible \
        --pid "$xs_pid" --name "${xs_window_name:-^Tracklore$}" 2>/dev/null | head -n1) || true
    [ -n "$xs_win" ] || xs_fail "no Tracklore window appeared"
}

xs_alive() { kill -0 "$xs_pid" 2>/dev/null; }

# Waits (up to 20 seconds) until the program has used no processor time for
# a tenth of a second: a window that has just come up may still be setting
# its focus, and a key sent before then lands elsewhere.
xs_idle() {
    local before after i
    for ((i = 0; i < 200; i++)); do
        before=$(awk '{ print $14 + $15 }' "/proc/$xs_pid/stat" 2>/dev/null) || return 0
        sleep 0.1
        after=$(awk '{ print $14 + $15 }' "/proc/$xs_pid/stat" 2>/dev/null) || return 0
        [ "$before" = "$after" ] && return 0
    done
}

# With no window manager the keyboard focus follows the pointer. A click
# puts the caret where it lands; End moves it after the last character and,
# sending no character, runs no decoding. (No --sync on mousemove: it would
# wait for a motion that never comes when the pointer is already there.)
xs_focus_edit() {
    xdotool windowfocus --sync "$xs_win" mousemove --window "$xs_win" \
        "$xs_edit_x" "$xs_edit_y" click 1 key End
}

# Copies the text of the control under (x, y) into $xs_text. An empty control
# copies nothing, so a marker goes on the clipboard first; if it is still
# there after a second and a half, the control is empty.
xs_copy_from() { # x y
    local marker="tracklore-clipboard-marker-$RANDOM$RANDOM" holder i
    printf '%s' "$marker" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    holder=$!
    xs_pids+=("$holder")
    for ((i = 0; i < 100; i++)); do
        [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$marker" ] && break
        sleep 0.02
    done
    [ "$i" -lt 100 ] || xs_fail "could not put a marker on the clipboard"
    xdotool windowfocus --sync "$xs_win" mousemove --window "$xs_win" "$1" "$2" \
        click 1 key ctrl+a ctrl+c
    for ((i = 0; i < 75; i++)); do
        # While the selection changes hands xclip can get an empty answer;
        # a real copy is never empty (an empty control copies nothing).
        xs_text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) || xs_text=
        [ -n "$xs_text" ] && [ "$xs_text" != "$marker" ] && break
        sleep 0.02
    done
    xs_end "$holder"
    [ "$xs_text" != "$marker" ] || xs_text=
}

xs_read_memo() { xs_copy_from "$xs_memo_x" "$xs_memo_y"; }

# Ctrl+A and Ctrl+C in Edit1 are keys like any other: each runs the decoding
# of the unchanged text, which leaves the result area as it was.
xs_read_edit() {
    xs_copy_from "$xs_edit_x" "$xs_edit_y"
    xdotool key End
}

# Closes the window as a window manager's close box would (with the
# close_window helper given) and waits up to a minute for the program to end;
# its exit status goes to $xs_status.
xs_close() { # close_window binary
    local i
    "$1" "$xs_win" || xs_fail "could not send the close message"
    for ((i = 0; i < 600; i++)); do
        xs_alive || break
        sleep 0.1
    done
    xs_alive && xs_fail "the program did not end after its window was closed"
    xs_status=0
    wait "$xs_pid" || xs_status=$?
    xs_forget "$xs_pid"
}

xs_rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$xs_pid/status"; }
