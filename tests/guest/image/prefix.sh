#!/usr/bin/env bash
# Run in the guest once, when its image is built: makes the 32-bit Wine
# prefix that every run then uses, and the environment that names it.
set -euo pipefail
cat >/var/lib/tracklore-wine.env <<'ENV'
export WINEARCH=win32 WINEPREFIX=/var/lib/tracklore/wine32 WINEDEBUG=-all
# No Mono, no Gecko (they would ask to be downloaded), no menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
ENV
# shellcheck source=/dev/null
. /var/lib/tracklore-wine.env
mkdir -p /var/lib/tracklore
start=$SECONDS
timeout 600 wineboot --init </dev/null
timeout 120 wineserver -w
echo "wineboot: $((SECONDS - start)) s"
grep -q '^#arch=win32' "$WINEPREFIX/system.reg"
