#!/usr/bin/env bash
# Makes the minimal Debian piuparts starts from, OUT_DIR/base.tar.gz, from
# this machine's apt sources for SUITE.
#
# usage: piuparts_base.sh SUITE OUT_DIR
set -euo pipefail
suite=$1 out=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mapfile -t sources < <("$here/../lib/apt_sources.sh" "$suite")
[ ${#sources[@]} -gt 0 ] || { echo "no Debian apt source on this machine" >&2; exit 1; }
mkdir -p "$out"
mmdebstrap --variant=minbase "$suite" "$out/base.tar.gz" "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 ||
    { tail -n 30 "$out/mmdebstrap.log" >&2; exit 1; }
