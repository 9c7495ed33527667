#!/usr/bin/env bash
# Shows that a build reproduces: given a build folder whose package is made
# (ctest's package fixture), builds the same preset a second time as a fresh
# checkout would, from a copy of the sources in another place with new file
# times, in a build folder one level deeper, with only what the package
# needs (no tests, no benchmarks). Each preset has a folder of its own for
# the second build, as the presets' tests run side by side.
# Each file named must come out byte for byte the same in both builds, and
# hold none of the folders' paths.
#   build_twice.sh <preset> <build folder> <file>...
#   <file>  a glob relative to the build folder that matches one file,
#           e.g. 'tracklore_*.deb' or ui/win32/tracklore.exe
set -euo pipefail
preset=$1
first=$(cd "$2" && pwd)
shift 2
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
again=$(dirname "$first")/again-$(basename "$first")
copy=$again/source
second=$again/$(basename "$first")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

started=$SECONDS
rm -rf "$copy" "$second"
mkdir -p "$copy"
# What git tracks or would track, local changes included, and the repository
# for the commit's date; every file gets the time of the copy.
(cd "$source" && { git ls-files -z -co --exclude-standard && printf '.git\0'; } |
    tar -c --null --ignore-failed-read -T - -f -) 2>/dev/null | tar -x --touch -C "$copy"
{
    cmake --preset "$preset" -S "$copy" -B "$second" \
        -DTRACKLORE_BUILD_TESTS=OFF -DTRACKLORE_BUILD_BENCH=OFF &&
        cmake --build "$second" -j"$(nproc)" --target package
} >"$first/build-again.log" 2>&1 || fail "second build in $second: $(tail -n 20 "$first/build-again.log")"
echo "second build of $preset, copy to package: $((SECONDS - started)) s"

# What a file holds once unpacked, for the search for paths.
unpacked() {
    case $1 in
    *.deb) dpkg-deb --fsys-tarfile "$1" ;;
    *.zip) unzip -p "$1" ;;
    *) cat "$1" ;;
    esac
}
sum() { sha256sum <"$1" | cut -d' ' -f1; }

for pattern in "$@"; do
    # shellcheck disable=SC2206 # the glob is meant to expand here
    matches=("$first"/$pattern)
    if [ ${#matches[@]} -ne 1 ] || [ ! -f "${matches[0]}" ]; then
        fail "'$pattern' matches ${#matches[@]} files in $first: ${matches[*]}"
    fi
    name=${matches[0]#"$first"/}
    [ -f "$second/$name" ] || fail "the second build made no $name"
    first_sum=$(sum "$first/$name")
    second_sum=$(sum "$second/$name")
    echo "  $first_sum  $name, first build"
    echo "  $second_sum  $name, second build"
    [ "$first_sum" = "$second_sum" ] || fail "$name differs between the two builds"
    for folder in "$source" "$first" "$copy" "$second"; do
        ! unpacked "$first/$name" | grep -aqF "$folder" || fail "$name holds the path $folder"
    done
done
echo "reproducible: $preset builds twice to the same bytes"
