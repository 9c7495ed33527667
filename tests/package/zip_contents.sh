#!/usr/bin/env bash
# Checks the Windows zip: the program, its licence and the readme at the top
# level and nothing else, the program the one the build made, and the texts
# as Notepad on any Windows reads them.
#   zip_contents.sh <zip> <exe>
set -euo pipefail
# shellcheck source=../lib/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
zip=$1
exe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tracklore-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"

listing=$(unzip -Z1 "$zip" | sort)
holds_the_three_files() { [ "$listing" = $'LICENSE\nREADME.txt\ntracklore.exe' ]; }
holds_the_built_program() { cmp -s "$exe" "$work/tracklore.exe"; }
licence_is_mit() { grep -q '^MIT License' "$work/LICENSE"; }
texts_end_lines_with_crlf() {
    local f
    for f in "$work/LICENSE" "$work/README.txt"; do
        [ "$(grep -c $'\r$' "$f")" -eq "$(wc -l <"$f")" ] || return 1
    done
}
readme_starts_with_utf8_mark() { [ "$(head -c 3 "$work/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ]; }
readme_is_chinese_and_english() {
    grep -q '中文' "$work/README.txt" && grep -q '^English' "$work/README.txt"
}
readme_names_the_version() { grep -Eq 'Tracklore [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+ ' "$work/README.txt"; }

checks=(
    "LICENSE, README.txt and tracklore.exe at the top level, nothing else|holds_the_three_files"
    "tracklore.exe is the program the build made|holds_the_built_program"
    "LICENSE is the MIT licence|licence_is_mit"
    "the texts end their lines with CR LF|texts_end_lines_with_crlf"
    "README.txt starts with the UTF-8 byte-order mark|readme_starts_with_utf8_mark"
    "README.txt is in Chinese and English|readme_is_chinese_and_english"
    "README.txt names the version|readme_names_the_version"
)
if ! run_checks "${checks[@]}"; then
    unzip -l "$zip" >&2
    exit 1
fi
unzip -l "$zip"
