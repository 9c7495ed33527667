#!/usr/bin/env bash
# The release-dependent steps of `./dev test` on Debian 13, from a machine
# of another release: in the Debian 13 root (root.sh; a first run builds
# it), a fresh clone of the commit under test runs `./dev release-steps`,
# then the .deb built here is installed there with apt, the window suite's
# deb cases run against it as installed, and it is purged (in_root.sh).
#
# The root is used through an overlay whose changes are thrown away, so no
# run changes it. Everything runs in a mount and PID namespace of its own:
# however the run ends, its mounts and every process it started in the root
# end with it. The commit under test is HEAD, with the changes to tracked
# files not yet committed. What comes back, into OUT_DIR: log (the whole
# run), flaky-cases (those that failed once and passed when run again), and
# under build/ each preset's ctest logs, the window suite's reports, the
# failing cases' screenshots and the logs of its steps, at the clone's own
# paths.
# Needs root (or sudo).
#
# usage: run.sh OUT_DIR BUILD_DIR   (BUILD_DIR: the folder that made the .deb)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${1:-}" != --in-namespace ]; then
    [ "$(id -u)" -eq 0 ] || exec sudo -- bash "$0" "$@"
    out=$(mkdir -p "$1" && cd "$1" && pwd)
    debs=("$2"/tracklore_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        echo "FAIL: not one .deb in $2: ${debs[*]}" >&2
        exit 1
    fi
    deb=$(realpath "${debs[0]}")
    source=$(cd "$here/../.." && pwd)
    root=$("$here/root.sh")
    commit=$(git -C "$source" stash create)
    commit=${commit:-$(git -C "$source" rev-parse HEAD)}
    run=$out/overlay
    rm -rf "$run" "$out/build" "$out/log" "$out/flaky-cases"
    mkdir -p "$run/upper" "$run/work" "$run/merged"
    echo "Debian 13 root $root, commit $commit"
    start=$SECONDS status=0
    unshare --mount --pid --fork --kill-child --propagation private \
        bash "$0" --in-namespace "$root/tree" "$run" "$commit" "$source" "$deb" "$out" ||
        status=$?
    # The run's changes to the root: the builds, several GB.
    rm -rf "$run"
    [ -z "${SUDO_UID:-}" ] || chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$out"
    echo "The Debian 13 run took $((SECONDS - start)) s; its log: $out/log"
    [ "$status" -eq 0 ] || echo "FAIL: the release-dependent steps failed on Debian 13 (status $status)" >&2
    exit "$status"
fi

shift
tree=$1 run=$2 commit=$3 source=$4 deb=$5 out=$6
top=$run/merged
mount -t overlay overlay -o "lowerdir=$tree,upperdir=$run/upper,workdir=$run/work" "$top"
mount -t proc proc "$top/proc"
mount --rbind /sys "$top/sys"
mount --bind /dev "$top/dev"
mount --bind /dev/pts "$top/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$top/dev/shm"
cp --remove-destination /etc/resolv.conf "$top/etc/resolv.conf"
# The user's cache, where piuparts keeps the base of its chroots.
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tracklore
mkdir -p "$cache" "$top/root/.cache/tracklore"
mount --bind "$cache" "$top/root/.cache/tracklore"

# The clone and the package in the root, apart from its home.
clone=/srv/tracklore
git init -q "$top$clone"
git -C "$top$clone" fetch -q "$source" "$commit"
git -C "$top$clone" checkout -q --detach FETCH_HEAD
cp "$deb" "$top/srv/"

# The certificate authorities this machine's environment adds for node,
# which npm needs there too to reach its registry.
extra_ca=()
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
    cp "$NODE_EXTRA_CA_CERTS" "$top/srv/node-extra-ca.pem"
    extra_ca=(NODE_EXTRA_CA_CERTS=/srv/node-extra-ca.pem)
fi

status=0
chroot "$top" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    CI="${CI:-}" "${extra_ca[@]}" \
    bash "$clone/tests/debian13/in_root.sh" "$clone" "/srv/${deb##*/}" 2>&1 |
    tee "$out/log" || status=$?

# Each preset's ctest logs, the suite's reports, the failing cases'
# screenshots and the first failures of its flaky cases; the flaky cases
# listed as the host lists its own, at the paths they are copied to.
if [ -d "$top$clone/build" ]; then
    (cd "$top$clone" && find build \( -path '*/Testing/Temporary' -o -name artifacts -o -name '*.flaky' \) \
        -type d -prune -print0 -o -path 'build/*/tests/*' -name '*.xml' -type f -print0 \
        -o -path build/logs -prune -print0 |
        xargs -0 -r cp -a --parents -t "$out")
    if [ -f "$top$clone/build/flaky-cases" ]; then
        sed "s|^|Debian 13: |; s| $clone/| $out/|" "$top$clone/build/flaky-cases" >"$out/flaky-cases"
    fi
fi
exit "$status"
