#!/usr/bin/env bash
# The 32-bit Windows program as shipped, run where 32-bit code runs: in an
# emulated x86-64 machine (qemu, TCG) with Debian and wine32. Builds the
# guest image on first use (image.sh; later runs reuse it), puts the .exe and
# the host build's tools into a run folder, boots the guest once with the
# source tree and that folder shared, and reports what the guest's run
# (in_guest.sh) found. The guest's disk is booted as a snapshot: no run
# changes the image.
#
# usage: guest_test.sh RUN_FOLDER SECONDS FILE...
#   SECONDS  bound on the guest's run; past it the emulator is ended
#   FILE     copied into the run folder's bin/: the .exe, its window probe,
#            bare window and test of the display-scale change, the host
#            build's decode_lines and layout_dump
# Arguments for pytest in the guest may follow in GUEST_PYTEST_ARGS, such as
# -k to pick cases.
set -euo pipefail
run=$1 seconds=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source=$(cd "$here/../.." && pwd)

image=$("$here/image.sh")

rm -rf "$run"
mkdir -p "$run/bin"
for file in "$@"; do cp "$file" "$run/bin/"; done
# In CI the guest reruns a failing case once, as the host's suites do, and
# lists the flaky ones in the run folder. Its emulated CPU makes every wait
# three times as long again.
cat >"$run/job" <<JOB
export CI=${CI:-} TRACKLORE_FLAKY_LIST=/mnt/share/flaky-cases
export TRACKLORE_SLOWNESS=$((${TRACKLORE_SLOWNESS:-1} * 3))
exec bash /mnt/src/tests/guest/in_guest.sh /mnt/share ${GUEST_PYTEST_ARGS:-}
JOB

echo "Booting the guest (image $image), for at most $seconds s"
start=$SECONDS
status=0
"$here/boot.sh" "$image" "$seconds" "$run/serial.log" src="$source:ro" share="$run" || status=$?
echo "The guest ran for $((SECONDS - start)) s"

[ -f "$run/job.log" ] && cat "$run/job.log"
if [ -f "$run/flaky-cases" ] && [ -n "${TRACKLORE_FLAKY_LIST:-}" ]; then
    sed "s|^|guest: |; s| /mnt/share/| $run/|" "$run/flaky-cases" >>"$TRACKLORE_FLAKY_LIST"
fi
job_status=$(cat "$run/job.status" 2>/dev/null || echo none)
[ "$job_status" = 0 ] && exit 0

if [ "$job_status" = none ]; then
    if [ "$status" = 124 ]; then
        echo "FAIL: the guest's run did not end within $seconds s" >&2
    else
        echo "FAIL: the guest ended without finishing its run (qemu: $status)" >&2
    fi
else
    echo "FAIL: the guest's run failed (status $job_status); its failing cases:" >&2
    grep -E '^(FAILED|ERROR) ' "$run/job.log" | sed 's/^/  /' >&2 || true
fi
echo "--- the guest's serial console, last 40 lines ($run/serial.log):" >&2
tail -n 40 "$run/serial.log" >&2
exit 1
