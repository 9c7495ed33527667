#!/usr/bin/env bash
# Checks a Windows build by reading its executable, for the builds this
# machine cannot run: the kind of program it is, the DLLs it needs, and its
# manifest, version record and icon.
#
# usage: exe_contents.sh EXE OBJDUMP FORMAT MAGIC ICON_PNG
#   FORMAT  objdump's name of the file format: pei-i386 or pei-x86-64
#   MAGIC   the optional header's kind: PE32 or PE32+
#   ICON_PNG  the picture the icon must hold
set -euo pipefail
# shellcheck source=../lib/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

exe=$1 objdump=$2 format=$3 magic=$4 icon_png=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/tracklore-exe.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Only Windows' own DLLs: no C++ runtime, libgcc, libssp or winpthread beside
# the .exe. advapi32 gives the stack protector its random guard
# (CryptGenRandom, linked in statically from libssp).
windows_dlls='^(kernel32|user32|gdi32|comctl32|shell32|msvcrt|ole32|oleaut32|oleacc|advapi32)\.dll$'
# Windows 10's dpi calls: imported, they would keep the program from starting
# on older Windows, so it looks them up when it runs.
newer_calls='^(GetDpiForWindow|AdjustWindowRectExForDpi|SetThreadDpiAwarenessContext)$'

headers=$("$objdump" -f -p "$exe")
dlls=$(sed -n 's/^\tDLL Name: //p' <<<"$headers")
# The functions imported from shell32, up to the next DLL.
shell32=$(awk '/^\tDLL Name: /{on = tolower($3) == "shell32.dll"; next} on' <<<"$headers")
# Every imported function's name, from the DLLs' lists up to the next section.
functions=$(awk '/^\tDLL Name: /{on = 1; next} /^[^\t]/{on = 0}
    on && NF >= 3 && $1 ~ /^[0-9a-f]+$/ {print $NF}' <<<"$headers")

wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest.xml"
manifest=$(tr -s '\n\t ' ' ' <"$work/manifest.xml")
wrestool -x --raw --type=16 "$exe" >"$work/version.bin"
version_hex=$(od -An -v -tx1 "$work/version.bin" | tr -d ' \n')
wrestool -x --type=14 "$exe" >"$work/icon.ico"
icon_list=$(icotool -l "$work/icon.ico")
icotool -x -o "$work" "$work/icon.ico"

# The hex digits of a text in UTF-16LE, the encoding of the version record.
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -d ' \n'; }
# A string of the version record: the key, its terminator, padding to a
# 32-bit boundary, then the value.
version_entry() { # key value-hex
    grep -Eq "$(utf16 "$1")0000(0000)?$2" <<<"$version_hex"
}

is_format() { grep -q "file format $format\$" <<<"$headers"; }
has_magic() { grep -E '^Magic[[:space:]]' <<<"$headers" | grep -qF "($magic)"; }
is_gui() { grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers"; }
needs_windows_dlls_only() { [ -n "$dlls" ] && ! grep -Eivq "$windows_dlls" <<<"$dlls"; }
imports_shellexecutew() { grep -Eq '[[:space:]]ShellExecuteW$' <<<"$shell32"; }
# The stack protector's guard is made at start from CryptGenRandom: a program
# built without the protector imports nothing of the kind.
has_stack_protector() { grep -Eq '^CryptGenRandom$' <<<"$functions"; }
wants_common_controls_6() {
    grep -Eq 'name="Microsoft\.Windows\.Common-Controls" version="6\.0\.0\.0"' <<<"$manifest"
}
runs_as_invoker() { grep -Eq '<requestedExecutionLevel level="asInvoker"' <<<"$manifest"; }
is_per_monitor_v2_aware() {
    grep -Eq '<dpiAwareness xmlns="http://schemas\.microsoft\.com/SMI/2016/WindowsSettings"> ?PerMonitorV2 ?</dpiAwareness>' <<<"$manifest"
}
is_per_monitor_aware_before_v2() {
    grep -Eq '<dpiAware xmlns="http://schemas\.microsoft\.com/SMI/2005/WindowsSettings"> ?true/pm ?</dpiAware>' <<<"$manifest"
}
looks_up_newer_calls() { [ -n "$functions" ] && ! grep -Eq "$newer_calls" <<<"$functions"; }
# VS_FIXEDFILEINFO after its signature FEEF04BD: the structure's version
# (1.0), then file and product version, each as two 32-bit words in
# little-endian order: 1.0.0.0 is 0x00010000, 0x00000000.
has_fixed_version() { grep -q 'bd04effe00000100''0000010000000000''0000010000000000' <<<"$version_hex"; }
has_us_english_1252_strings() { grep -q "$(utf16 040904E4)" <<<"$version_hex"; }
has_version_strings() {
    version_entry FileVersion "$(utf16 1.0.0.0)0000" &&
        version_entry ProductVersion "$(utf16 1.0.0.0)0000"
}
has_translation() { version_entry Translation 0904e404; } # 0x0409, 1252
has_one_128_icon() {
    [ "$icon_list" = '--icon --index=1 --width=128 --height=128 --bit-depth=32 --palette-size=0' ]
}
holds_the_picture() { cmp -s "$icon_png" "$work/icon_1_128x128x32.png"; }

checks=(
    "a $format file|is_format"
    "a $magic optional header|has_magic"
    "a GUI program|is_gui"
    "only Windows' own DLLs imported|needs_windows_dlls_only"
    "ShellExecuteW imported from shell32|imports_shellexecutew"
    "a stack protector, its guard from CryptGenRandom|has_stack_protector"
    "the manifest asks for common controls 6|wants_common_controls_6"
    "the manifest asks for the invoker's level|runs_as_invoker"
    "the manifest declares per-monitor v2 dpi awareness|is_per_monitor_v2_aware"
    "the manifest declares per-monitor awareness for Windows before v2|is_per_monitor_aware_before_v2"
    "Windows 10's dpi calls looked up when run, not imported|looks_up_newer_calls"
    "file and product version 1.0.0.0|has_fixed_version"
    "version strings for US English, code page 1252|has_us_english_1252_strings"
    "FileVersion and ProductVersion strings 1.0.0.0|has_version_strings"
    "translation US English, code page 1252|has_translation"
    "one 128 x 128 32-bit icon|has_one_128_icon"
    "the icon holds the project's picture|holds_the_picture"
)

if ! run_checks "${checks[@]}"; then
    printf '%s\n' "--- imported DLLs:" "$dlls" "--- manifest:" "$manifest" "--- icon:" "$icon_list" >&2
    exit 1
fi
echo "$(basename "$exe"): $(stat -c %s "$exe") bytes"
