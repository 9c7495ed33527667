#!/usr/bin/env bash
# Boots the test guest once, in a full-system emulator: its PID 1 mounts the
# folders given, runs the file "job" of the one tagged "share", writes that
# job's exit status beside it (job.status) and powers off. The run is bounded:
# past SECONDS qemu is ended, and killed if it does not end.
#
# usage: boot.sh IMAGE_DIR SECONDS SERIAL_LOG [--write] TAG=FOLDER[:ro]...
#   IMAGE_DIR  holds root.img, vmlinuz and initrd.img (image.sh makes it)
#   --write    keep what the guest writes to its disk; without it the disk
#              is booted with -snapshot and every run sees the image unchanged
#   TAG=FOLDER shared as 9p with that mount tag, seen in the guest as /mnt/TAG
# Exit status: qemu's, or 124 when the time ran out. A kernel panic ends the
# run at once (panic=1 and -no-reboot) rather than at the time-out.
set -euo pipefail
image=$1 seconds=$2 serial=$3
shift 3
snapshot=(-snapshot)
if [ "${1:-}" = --write ]; then
    snapshot=()
    shift
fi
shares=()
for share in "$@"; do
    tag=${share%%=*} folder=${share#*=} readonly=
    if [[ $folder == *:ro ]]; then
        folder=${folder%:ro} readonly=,readonly=on
    fi
    shares+=(-virtfs "local,path=$folder,mount_tag=$tag,security_model=none$readonly")
done

# The emulated machine runs beside the rest of `./dev test`, and Wine in it
# has fixed time-outs of its own (its desktop process must start within
# seconds, or the program ends): starved by the other tests' processes, every
# case of a prefix failed at once. As root it runs ahead of them.
priority=()
[ "$(id -u)" -ne 0 ] || priority=(nice -n -10)

# TCG: these machines have no usable KVM. -smap: with SMAP, QEMU 7.2's TCG
# faults on the 32-bit iret in Wine's ntdll and every wine32 process dies.
exec "${priority[@]}" timeout --kill-after=30 "$seconds" qemu-system-x86_64 \
    -machine q35 -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 4096 \
    -display none -monitor none -serial "file:$serial" -no-reboot -nic none \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "console=ttyS0 root=/dev/vda rw quiet panic=1 init=/usr/local/sbin/tracklore-init" \
    -drive "file=$image/root.img,if=virtio,format=raw" "${snapshot[@]}" \
    "${shares[@]}" </dev/null
