#!/usr/bin/env bash
# Prints the folder of the test guest's image, building it first when the
# cache holds none for the files that define it (image/: its package list,
# its build script, its PID 1 and its Wine prefix job). The image stays in
# the user's cache, outside the clone, named by a hash of those files; an
# image of other files is removed once a new one is built.
#
# usage: image.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../lib/cache.sh
. "$here/../lib/cache.sh"
hash=$(cd "$here/image" && find . -type f -print0 | LC_ALL=C sort -z |
    xargs -0 sha256sum | sha256sum | cut -c1-16)
cached guest "$hash" "$here/image/build.sh"
