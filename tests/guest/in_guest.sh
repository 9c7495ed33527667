#!/usr/bin/env bash
# Run inside the test guest (its job file starts it), from the shared source
# tree: the Windows program's window cases under wine32, in the 32-bit prefix
# the image holds. Everything it needs is in the run folder, bin/: the .exe
# and the host build's tools, which run here as the guest is the host's
# Debian release; results go back there too.
#
# usage: in_guest.sh RUN_FOLDER WEBSITE_URL
set -euo pipefail
run=$1 website=$2
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=/dev/null
. /var/lib/tracklore-wine.env
export HOME=/root
echo "guest: $(uname -m), $(wine --version), prefix $WINEPREFIX ($WINEARCH)"

failed=()
part() { # name, command...
    local name=$1 start=$SECONDS
    shift
    printf '\n== %s\n' "$name"
    "$@" || failed+=("$name")
    echo "-- $name: $((SECONDS - start)) s"
}
part "window cases, 32-bit, 96 dpi" bash "$tests/window/window_cases.sh" \
    "$run/bin/tracklore.exe" "$run/bin/decode_lines" "$website" "$run/artifacts" 96 \
    "$run/bin/bare_window.exe"

if [ ${#failed[@]} -gt 0 ]; then
    printf 'failed in the guest: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "the 32-bit program passed its window cases in the guest"
