#!/usr/bin/env bash
# piuparts, Debian's own test of a package's life: in a minimal Debian of
# this machine's release, the package installed with its dependencies,
# removed and purged, with nothing left behind and nothing else changed. The
# minimal Debian is made once (piuparts_base.sh) and kept in the user's
# cache, named by a hash of how it is made. Run in the Debian 13 root, the
# same test checks the package built there on Debian 13. Needs root.
#
# usage: piuparts.sh BUILD_DIR
set -euo pipefail
# shellcheck source=../lib/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
build=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/cache.sh
. "$here/../lib/cache.sh"
# shellcheck source=/dev/null
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

deb=$(the_package "$build")
base=$(cached "piuparts-$suite" "$(hash_of "$here/piuparts_base.sh")" "$here/piuparts_base.sh" "$suite")
# The first of this machine's sources, with its components, for the
# dependencies; piuparts writes it into its chroot's apt sources.
read -r _ uri _ components < <("$here/../lib/apt_sources.sh" "$suite" | sed 's/ \[[^]]*\]//')
log=$(mktemp "${TMPDIR:-/tmp}/tracklore-piuparts.XXXXXX")
trap 'rm -f "$log"' EXIT
echo "piuparts: ${deb##*/} on $suite"
if ! piuparts --basetgz="$base/base.tar.gz" --distribution="$suite" --mirror="$uri $components" \
    --no-upgrade-test --logfile="$log" "$deb" >/dev/null 2>&1; then
    echo "FAIL: piuparts; the last lines of its log:" >&2
    tail -n 60 "$log" >&2
    exit 1
fi
tail -n 1 "$log"
