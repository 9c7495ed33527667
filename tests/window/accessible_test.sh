#!/usr/bin/env bash
# Reads the real Qt window's accessible names and descriptions from outside
# the process, as a screen reader does: through AT-SPI, on a private D-Bus
# session bus, and checks them against the form description.
#   accessible_test.sh PROGRAM ACCESSIBLE_NAMES
set -euo pipefail
program=$1 names=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/xsession.sh
. "$here/../lib/xsession.sh"

xs_start
dbus-daemon --session --nofork --print-address=3 3>"$xs_tmp/bus" >/dev/null 2>&1 &
xs_pids+=($!)
xs_poll 10 test -s "$xs_tmp/bus" || xs_fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$xs_tmp/bus")
export DBUS_SESSION_BUS_ADDRESS
# The accessibility bus, started now (the session bus activates its
# launcher) so that it is there when Qt looks for it at start-up. The
# launcher goes with the session bus; it is also ended by its pid.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null || xs_fail "no accessibility bus"
launcher=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus | awk '/uint32/ { print $2 }')
xs_at_exit "kill $launcher 2>/dev/null"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xs_launch "$program"

expected=$("$names")
# Name and description of each control, whatever its role.
announced() {
    /usr/bin/python3 "$here/read_accessible.py" tracklore >"$xs_tmp/read" 2>&1 || return 1
    local line
    while IFS= read -r line; do
        grep -qF "$line"$'\t' "$xs_tmp/read" || return 1
    done <<<"$expected"
}
if ! xs_poll 20 announced; then
    echo "--- expected (name, description):"$'\n'"$expected"$'\n'"--- read through AT-SPI:" >&2
    cat "$xs_tmp/read" >&2
    xs_fail "the window does not announce what the form describes"
fi
echo "read through AT-SPI (name, description, role):"
cat "$xs_tmp/read"
echo "accessible names: passed"
