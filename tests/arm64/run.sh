#!/usr/bin/env bash
# The arm64 package and program, from this amd64 machine: in the arm64 root
# (root.sh; a first run builds it) the arm64 preset is cross-built into
# build/arm64 of this tree, its .deb made and checked there (its contents'
# hardening, lintian, and its install and purge with apt, for that root has
# arm64 beside amd64); then, back on this machine, the window suite runs the
# program under qemu-user with the root's arm64 libraries (the arm64
# label). The window suite compares with the tools of a host build.
#
# The root is used through an overlay whose changes are thrown away, so the
# package installed there never reaches the cached root, in a mount
# namespace of its own: however the run ends, its mounts end with it. This
# tree is mounted into the root at its own path, so the build folder's
# paths are the same inside and out. Needs root (or sudo).
#
# usage: run.sh HOST_BUILD   (a host build folder: ./dev test gives build/release)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source=$(cd "$here/../.." && pwd)
jobs=$(nproc)

if [ "${1:-}" != --in-namespace ]; then
    [ "$(id -u)" -eq 0 ] || exec sudo -- bash "$0" "$@"
    host_build=$(cd "$1" && pwd)
    start=$SECONDS
    root=$("$here/root.sh")
    echo "arm64 root $root (ready after $((SECONDS - start)) s)"
    run=$(mktemp -d "${TMPDIR:-/tmp}/tracklore-arm64.XXXXXX")
    # The commit's date, which the build stamps, as git on this machine reads it:
    # the root has no git.
    epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}
    status=0
    unshare --mount --propagation private \
        bash "$0" --in-namespace "$root/tree" "$run" "$host_build" "$epoch" || status=$?
    rm -rf "$run"
    [ -z "${SUDO_UID:-}" ] || chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$source/build/arm64"
    [ "$status" -eq 0 ] || { echo "FAIL: the arm64 build or its package's checks (status $status)" >&2; exit "$status"; }

    start=$SECONDS
    printf '\n== %s\n' "The arm64 program's window under qemu-user"
    (cd "$source" && ctest --preset arm64 -j"$jobs" -L '^arm64$') || status=$?
    echo "The arm64 window suite took $((SECONDS - start)) s"
    exit "$status"
fi

shift
tree=$1 run=$2 host_build=$3 epoch=$4
top=$run/merged
mkdir -p "$run/upper" "$run/work" "$top"
mount -t overlay overlay -o "lowerdir=$tree,upperdir=$run/upper,workdir=$run/work" "$top"
mount -t proc proc "$top/proc"
mount --bind /dev "$top/dev"
mount --bind /dev/pts "$top/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$top/dev/shm"
mkdir -p "$top$source"
mount --bind "$source" "$top$source"

# shellcheck disable=SC2016 # expanded by the root's shell
chroot "$top" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    SOURCE_DATE_EPOCH="$epoch" CI="${CI:-}" \
    bash -euo pipefail -c '
        cd "$1"
        printf "\n== %s\n" "The arm64 cross build, in the arm64 root"
        start=$SECONDS
        cmake --preset arm64 -DTRACKLORE_HOST_BUILD="$2" -DTRACKLORE_ARM64_ROOT="$3" >/dev/null
        cmake --build --preset arm64 -j"$4"
        echo "The arm64 cross build took $((SECONDS - start)) s"
        printf "\n== %s\n" "The arm64 package: made, its hardening, lintian, installed and purged with apt"
        ctest --preset arm64 -j"$4" -L "^(package|lintian|hardening|deb)\$"' \
    arm64 "$source" "$host_build" "$tree" "$jobs"
