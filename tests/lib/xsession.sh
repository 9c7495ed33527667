# shellcheck shell=bash
# shellcheck disable=SC2034 # xs_win, xs_text, xs_status are for the sourcing script
# Sourced by the scripts that drive a real Tracklore window: a private Xvfb,
# an environment with no session bus, helpers to type into the window and to
# read its result area back as a user would (select all, copy), and cleanup
# of every process started here, by its pid, however the script ends.
#
#   xs_start                  start Xvfb, export DISPLAY and a clean environment
#   xs_launch CMD...          start the program, wait for its window: $xs_pid, $xs_win
#   xs_at_exit CMD            run CMD (eval'd) at exit, before the processes are ended
#   xs_end PID / xs_forget PID    end a process started here / drop one that ended
#   xs_focus_edit             put the keyboard focus into Edit1, caret at the end
#   xs_read_memo / xs_read_edit   set $xs_text to the text of Memo1 / Edit1
#                             (the focus is then in Memo1 / Edit1)
#   xs_close CLOSE_WINDOW     close the window, wait for the program: $xs_status
#   xs_rss_kb                 resident memory of the program in kB

xs_tmp=$(mktemp -d)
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

xs_start() {
    mkdir -m 700 "$xs_tmp/runtime"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$xs_tmp/display" >"$xs_tmp/xvfb.log" 2>&1 </dev/null &
    xs_pids+=($!)
    local i
    for ((i = 0; i < 100; i++)); do
        [ -s "$xs_tmp/display" ] && break
        sleep 0.1
    done
    [ -s "$xs_tmp/display" ] || xs_fail "Xvfb did not start: $(cat "$xs_tmp/xvfb.log")"
    DISPLAY=":$(head -n1 "$xs_tmp/display")"
    export DISPLAY
    export XDG_RUNTIME_DIR="$xs_tmp/runtime"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$xs_tmp/no-session-bus"
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY SESSION_MANAGER QT_SCALE_FACTOR
}

# Starts the program and waits (up to $xs_launch_timeout seconds, 30 by
# default) until its main window is mapped.
xs_launch() {
    "$@" >"$xs_tmp/app.log" 2>&1 </dev/null &
    xs_pid=$!
    xs_pids+=("$xs_pid")
    xs_win=$(timeout "${xs_launch_timeout:-30}" xdotool search --sync --onlyvisible \
        --pid "$xs_pid" --name "${xs_window_name:-^Tracklore$}" 2>/dev/null | head -n1) || true
    [ -n "$xs_win" ] || xs_fail "no Tracklore window appeared"
}

xs_alive() { kill -0 "$xs_pid" 2>/dev/null; }

# Places within the window's client area, from the form description.
xs_edit_x=250 xs_edit_y=59
xs_memo_x=250 xs_memo_y=260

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
