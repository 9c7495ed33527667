#!/usr/bin/env bash
# Prints the folder of the arm64 root that `./dev test` cross-builds the
# arm64 package in, and whose arm64 libraries the program runs with under
# qemu-user, building it first (make_root.sh) when the cache holds none for
# what makes it: make_root.sh and the packages `./dev packages arm64`
# lists. When either changes the root is built anew. The root tree is
# FOLDER/tree.
#
# usage: root.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/cache.sh
. "$here/../lib/cache.sh"
packages=$("$here/../../dev" packages arm64 | LC_ALL=C sort -u | paste -sd,)
cached arm64 "$(hash_of "$here/make_root.sh" "$packages")" "$here/make_root.sh" "$packages"
