# shellcheck shell=bash
# Sourced by the scripts that keep what they make in the user's cache,
# outside the clone: the 32-bit guest's image, the Debian 13 root, the base
# of piuparts. Each thing is a folder named by a hash of what makes it; one
# is built anew only when that changes, and the folders of older hashes are
# removed once it is built.

# Prints the folder NAME-HASH in the cache, running BUILD... FOLDER first to
# make it when the cache holds none (BUILD is a script of its own, which
# stops at its first error). One build at a time: a second caller waits for
# the first and uses its folder.
cached() { # NAME HASH BUILD...
    local name=$1 hash=$2
    shift 2
    local cache=${XDG_CACHE_HOME:-$HOME/.cache}/tracklore
    local made=$cache/$name-$hash
    mkdir -p "$cache"
    if [ ! -f "$made/ready" ]; then
        exec 9>"$cache/$name.lock"
        flock 9
        if [ ! -f "$made/ready" ]; then
            echo "Building $made (this takes minutes; later runs reuse it)" >&2
            local start=$SECONDS old
            rm -rf "$made.part"
            mkdir -p "$made.part"
            # The build starts with no descriptor open beyond the standard
            # three: mmdebstrap hands apt's hooks the lowest free one, and
            # dash, which runs them, reads only 0 to 9.
            (
                for fd in /proc/self/fd/*; do
                    fd=${fd##*/}
                    [ "$fd" -le 2 ] || eval "exec $fd>&-"
                done
                exec "$@" "$made.part"
            ) >&2 || { echo "Building $made failed" >&2; rm -rf "$made.part"; return 1; }
            touch "$made.part/ready"
            rm -rf "$made"
            mv "$made.part" "$made"
            echo "Built $made in $((SECONDS - start)) s" >&2
            for old in "$cache/$name"-*; do
                [ "$old" = "$made" ] || [ ! -d "$old" ] || rm -rf "$old"
            done
        fi
        exec 9>&-
    fi
    echo "$made"
}

# A short hash of the files and texts given: a file by its contents.
hash_of() { # FILE-OR-TEXT...
    local item
    for item in "$@"; do
        if [ -f "$item" ]; then cat "$item"; else printf '%s\n' "$item"; fi
    done | sha256sum | cut -c1-16
}
