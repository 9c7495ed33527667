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
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tracklore
hash=$(cd "$here/image" && find . -type f -print0 | LC_ALL=C sort -z |
    xargs -0 sha256sum | sha256sum | cut -c1-16)
image=$cache/guest-$hash
mkdir -p "$cache"

if [ ! -f "$image/ready" ]; then
    # One build at a time; a second caller waits for it and uses its image.
    exec 9>"$cache/guest.lock"
    flock 9
    if [ ! -f "$image/ready" ]; then
        echo "Building the guest image $image (this takes minutes; later runs reuse it)" >&2
        start=$SECONDS
        rm -rf "$image.part"
        "$here/image/build.sh" "$image.part" >&2
        touch "$image.part/ready"
        rm -rf "$image"
        mv "$image.part" "$image"
        echo "Guest image built in $((SECONDS - start)) s" >&2
        for old in "$cache"/guest-*; do
            [ "$old" = "$image" ] || [ ! -d "$old" ] || rm -rf "$old"
        done
    fi
    exec 9>&-
fi
echo "$image"
