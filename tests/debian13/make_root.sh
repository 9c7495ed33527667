#!/usr/bin/env bash
# Makes a Debian 13 root in OUT_DIR/tree with the packages given, and git for
# the clone of the commit under test, with their recommended packages as
# `./dev`'s apt-get installs them. The packages come from this machine's own
# apt sources, each with only its suite changed to Debian 13's.
#
# usage: make_root.sh PACKAGES OUT_DIR   (PACKAGES: comma-separated)
set -euo pipefail
packages=$1 out=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
suite=trixie

mapfile -t sources < <("$here/../lib/apt_sources.sh" "$suite")
[ ${#sources[@]} -gt 0 ] || { echo "no Debian apt source on this machine" >&2; exit 1; }
mkdir -p "$out"
echo "Debian 13 root: mmdebstrap $suite with $(tr -cd , <<<"$packages" | wc -c) packages and their dependencies"
mmdebstrap --variant=apt --include="$packages,git" --aptopt='APT::Install-Recommends "true"' \
    "$suite" "$out/tree" "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 ||
    { tail -n 30 "$out/mmdebstrap.log" >&2; exit 1; }
