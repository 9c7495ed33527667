#!/usr/bin/env bash
# Prints the folder of the Debian 13 root that `./dev test` runs the
# release-dependent steps in, building it first (make_root.sh) when the cache
# holds none for what makes it: make_root.sh and the packages
# `./dev packages` lists, which the root holds already, so that a run
# installs nothing. When either changes, as when a step needs a new package,
# the root is built anew. The root tree is FOLDER/tree.
#
# usage: root.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/cache.sh
. "$here/../lib/cache.sh"
packages=$("$here/../../dev" packages | LC_ALL=C sort -u | paste -sd,)
cached debian13 "$(hash_of "$here/make_root.sh" "$packages")" "$here/make_root.sh" "$packages"
