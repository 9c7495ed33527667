#!/usr/bin/env bash
# Runs the fuzz target for a bounded time from a small seed corpus.
#   fuzz/run.sh <decode_fuzz binary> [seconds] [extra libFuzzer options...]
set -euo pipefail
fuzzer=$1
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))

work=$(mktemp -d)
# A failing input would go with the folder: show it first.
show_and_remove() {
    local f
    for f in "$work"/crash-* "$work"/oom-* "$work"/timeout-*; do
        [ -e "$f" ] || continue
        echo "failing input $f:"
        od -An -tx1 "$f"
    done
    rm -rf "$work"
}
trap show_and_remove EXIT
mkdir "$work/corpus"
i=0
for model in ST3500418AS ST31000528AS ST318436LW ST380011A st3 ST2000DM001 \
    WD5000AAKS wd10eads WD5000BEVT WDAAKS WD5000AAKS-00YGA0 Seagate ""; do
    printf '%s' "$model" | iconv -f UTF-8 -t UTF-16LE >"$work/corpus/seed$i"
    i=$((i + 1))
done

"$fuzzer" -max_total_time="$seconds" -max_len=64 -print_final_stats=1 \
    -artifact_prefix="$work/" "$@" "$work/corpus" 2>&1 | tail -n 12
