#!/usr/bin/env bash
# Takes the README's and the metainfo's screenshot: the window, in a private
# X server with the real fonts, after a Seagate model has been typed.
#   data/screenshots/shoot.sh <tracklore binary> [output, main-window.png beside this script]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${2:-$here/main-window.png}
# shellcheck source=../../tests/lib/xsession.sh
. "$here/../../tests/lib/xsession.sh"

xs_start
xs_launch "$1"
xs_focus_edit
xdotool type --delay 20 ST3500418AS
xdotool key Return
sleep 0.5
import -window "$xs_win" "$out"
echo "wrote $out"
