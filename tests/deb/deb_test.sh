#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks what it declares and
# holds, installs it into this machine with apt, starts the installed
# program in a private X server, decodes one model through real key events,
# closes the window, and removes the package again. Whatever happens, the
# package is purged before the script ends. Needs root (or sudo).
#   deb_test.sh <build folder> <decode_lines binary> <close_window binary>
set -euo pipefail
build=$(cd "$1" && pwd)
decode_lines=$2
close_window=$3
# shellcheck source=../lib/xsession.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/xsession.sh"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
installed() { dpkg-query -W -f='${Status}' tracklore 2>/dev/null | grep -q 'ok installed'; }
known() { dpkg-query -W tracklore >/dev/null 2>&1; } # installed, or its configuration left

if installed; then
    echo "tracklore is installed on this machine already; remove it before running this test" >&2
    exit 1
fi

# apt reads local packages as its own unprivileged user: the folder must be
# readable by all.
out=$xs_tmp/package
mkdir -p "$out"
chmod 755 "$xs_tmp" "$out"
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB >cpack.log 2>&1) ||
    xs_fail "cpack failed: $(tail -n 20 "$out/cpack.log")"
deb=$(ls "$out"/tracklore_*.deb)
echo "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tracklore ] || xs_fail "package name is '$(field Package)'"
[ "$(field Version)" = 1.0.0.0 ] || xs_fail "package version is '$(field Version)'"
depends=$(field Depends)
echo "Depends: $depends"
# The font by hand, the libraries as dpkg-shlibdeps found them in the binary.
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for dep in fonts-wqy-microhei libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    grep -qxF "$dep" <<<"$names" || xs_fail "Depends lacks $dep"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/tracklore ./usr/share/applications/org.tracklore.Tracklore.desktop \
    ./usr/share/metainfo/org.tracklore.Tracklore.metainfo.xml \
    ./usr/share/icons/hicolor/128x128/apps/org.tracklore.Tracklore.png \
    ./usr/share/icons/hicolor/scalable/apps/org.tracklore.Tracklore.svg; do
    grep -qxF "$f" <<<"$contents" || xs_fail "the package does not hold $f"
done

xs_at_exit 'known && as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tracklore >/dev/null 2>&1'
# Without the recommended packages: the dependencies are all here already
# (./dev installs them), so the machine ends as it began.
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
    >"$out/apt.log" 2>&1 ||
    xs_fail "apt-get install failed: $(tail -n 20 "$out/apt.log")"
installed || xs_fail "apt-get did not install tracklore"
program=$(command -v tracklore) || xs_fail "tracklore is not on PATH after the install"
[ "$program" = /usr/bin/tracklore ] || xs_fail "tracklore found at $program, not /usr/bin"
echo "installed $program"

xs_start
xs_launch tracklore
xs_focus_edit
xdotool type ST3500418AS
xdotool key Return
xs_read_memo
expected=$("$decode_lines" ST3500418AS)
[ "$xs_text" = "$expected" ] || xs_fail "the installed program shows '$xs_text'"
echo "the installed program decoded ST3500418AS"

xs_close "$close_window"
status=$xs_status
[ "$status" -eq 0 ] || xs_fail "the installed program ended with status $status"

as_root env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq tracklore \
    >"$out/apt.log" 2>&1 || xs_fail "apt-get remove failed: $(tail -n 20 "$out/apt.log")"
! known || xs_fail "dpkg still knows tracklore after the removal"
[ ! -e /usr/bin/tracklore ] || xs_fail "/usr/bin/tracklore is still there after the removal"
echo "deb package: passed"
