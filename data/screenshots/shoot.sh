#!/usr/bin/env bash
# Takes the README's and the metainfo's screenshot: the window, in a private
# X server with the real fonts, after a Seagate model has been typed.
#   data/screenshots/shoot.sh <tracklore binary> [output, main-window.png beside this script]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${TRACKLORE_SHOOT_X:-}" ]; then
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    TRACKLORE_SHOOT_X=1 QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        XDG_RUNTIME_DIR=$runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/no-bus \
        xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp -noreset' "$0" "$@"
    exit
fi
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_IM_MODULE XMODIFIERS
out=${2:-$here/main-window.png}

"$1" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tracklore$' | head -n 1)
# With no window manager the focus follows the pointer: put both on the window.
xdotool mousemove --window "$window" 10 10 windowfocus --sync "$window"
# The focus starts in the result area; Tab goes to the model field.
xdotool key --window "$window" Tab
xdotool type --delay 20 ST3500418AS
xdotool key Return
# Until the window has finished drawing: two pictures in a row the same.
previous=
for _ in $(seq 100); do
    sleep 0.1
    import -window "$window" "$out"
    picture=$(sha256sum <"$out")
    [ "$picture" = "$previous" ] && break
    previous=$picture
done
echo "wrote $out"
