#!/usr/bin/env bash
# Builds the test guest's image into OUT_DIR: a Debian root with the packages
# listed beside this script (amd64, with i386 for wine32), as an ext4 disk,
# the guest's own kernel and initrd to boot it directly, and a 32-bit Wine
# prefix made in it by one boot. Packages come from the host's apt sources,
# with the suite changed to the guest's own release, named here so that the
# image's hash names it: a Debian 12 and a Debian 13 host build the same
# guest. (Its wine32 is Wine 8: wine32 10 in a Debian 13 guest dies at its
# first start under QEMU's emulation.) The host build's tools that the guest
# runs are linked statically, so a newer host's run there too.
#
# usage: build.sh OUT_DIR
set -euo pipefail
out=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$out"

suite=bookworm
mapfile -t sources < <("$here/../../lib/apt_sources.sh" "$suite")
[ ${#sources[@]} -gt 0 ] || { echo "no Debian apt source on this machine" >&2; exit 1; }
packages=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packages" | paste -sd,)

# As root the root tree is unpacked as it is; otherwise in a user namespace,
# where its owners are mapped.
namespace=()
[ "$(id -u)" -eq 0 ] || namespace=(mmdebstrap --unshare-helper)

echo "Guest root: mmdebstrap $suite"
# shellcheck disable=SC2016 # the hook and the unpacking expand their own arguments
# The tree goes through a pipe, so that no copy of it stays behind owned by
# another user; mke2fs then makes the disk from it.
mmdebstrap --variant=apt --architectures=amd64,i386 --include="$packages" \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    --dpkgopt='path-exclude=/usr/share/info/*' \
    --customize-hook='echo guest >"$1/etc/hostname"' \
    "$suite" - "${sources[@]}" 2>"$out/mmdebstrap.log" |
    "${namespace[@]}" bash -euo pipefail -c '
        out=$1 init=$2
        mkdir "$out/tree"
        tar -x -p -C "$out/tree" -f -
        install -D -m 755 "$init" "$out/tree/usr/local/sbin/tracklore-init"
        cp "$out"/tree/boot/vmlinuz-* "$out/vmlinuz"
        cp "$out"/tree/boot/initrd.img-* "$out/initrd.img"
        chmod 644 "$out/vmlinuz" "$out/initrd.img"
        echo "Guest disk: mke2fs, 8 GB sparse"
        mke2fs -q -t ext4 -L guest -d "$out/tree" "$out/root.img" 8G >/dev/null
        rm -rf "$out/tree"
    ' build "$out" "$here/init" ||
    { tail -n 30 "$out/mmdebstrap.log" >&2; exit 1; }

# Making a prefix takes most of a minute in the emulator, so it is made once,
# here, into the disk itself.
echo "Guest Wine prefix: one boot"
job=$(mktemp -d "${TMPDIR:-/tmp}/tracklore-guest.XXXXXX")
trap 'rm -rf "$job"' EXIT
cp "$here/prefix.sh" "$job/job"
status=0
"$here/../boot.sh" "$out" 900 "$out/prefix-serial.log" --write share="$job" || status=$?
if [ "$(cat "$job/job.status" 2>/dev/null)" != 0 ]; then
    echo "the guest did not make its Wine prefix (qemu: $status); its console's last lines:" >&2
    tail -n 40 "$out/prefix-serial.log" >&2
    exit 1
fi
