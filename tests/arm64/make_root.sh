#!/usr/bin/env bash
# Makes a Debian root of this machine's release, for amd64 and arm64 at
# once, in OUT_DIR/tree with the packages given (an arm64 one named
# NAME:arm64): Debian's cross compiler and Qt's arm64 libraries beside the
# amd64 tools that build with them. The packages come from this machine's
# own apt sources; their recommended packages are left out, as nothing the
# cross build runs needs them.
#
# usage: make_root.sh PACKAGES OUT_DIR   (PACKAGES: comma-separated)
set -euo pipefail
packages=$1 out=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=/dev/null
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

mapfile -t sources < <("$here/../lib/apt_sources.sh" "$suite")
[ ${#sources[@]} -gt 0 ] || { echo "no Debian apt source on this machine" >&2; exit 1; }
mkdir -p "$out"
echo "arm64 root: mmdebstrap $suite for amd64 and arm64 with $(($(tr -cd , <<<"$packages" | wc -c) + 1)) packages and their dependencies"
mmdebstrap --variant=apt --architectures=amd64,arm64 --include="$packages" \
    --aptopt='APT::Install-Recommends "false"' \
    "$suite" "$out/tree" "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 ||
    { tail -n 30 "$out/mmdebstrap.log" >&2; exit 1; }
