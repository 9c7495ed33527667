#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the desktop integration
# as a desktop would find it: every file at its standard place, the launcher
# entry and the metainfo clean under their validators (a warning fails too),
# and the one id, the binary name and the version agreeing across them.
#   check_desktop_files.sh <build folder> <version>
set -euo pipefail
build=$1
version=$2
id=org.tracklore.Tracklore

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
png=$prefix/share/icons/hicolor/128x128/apps/$id.png
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
for f in "$prefix/bin/tracklore" "$desktop" "$metainfo" "$png" "$svg"; do
    [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
[ "$failures" -eq 0 ] || exit 1

# desktop-file-validate exits 0 on warnings and hints; any line it prints is
# a finding.
report=$(desktop-file-validate "$desktop" 2>&1) || true
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net --strict "$metainfo" >/dev/null 2>&1 ||
    fail "appstreamcli: $(appstreamcli validate --no-net "$metainfo" 2>&1)"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Icon)" = "$id" ] || fail "desktop Icon is '$(key Icon)', not $id"
[ "$(key Exec)" = tracklore ] || fail "desktop Exec is '$(key Exec)', not tracklore"
[ "$(key Name)" = Tracklore ] || fail "desktop Name is '$(key Name)'"
[ -n "$(key 'Name\[zh_CN\]')" ] || fail "desktop file has no Name[zh_CN]"

tag() { tr -d '\n' <"$metainfo" | grep -o "<$1[^>]*>[^<]*</$1>" | sed 's/<[^>]*>//g'; }
[ "$(tag id)" = "$id" ] || fail "metainfo id is '$(tag id)'"
[ "$(tag launchable)" = "$id.desktop" ] || fail "metainfo launchable is '$(tag launchable)'"
[ "$(tag binary)" = tracklore ] || fail "metainfo provides binary '$(tag binary)'"
[ "$(tag project_license)" = MIT ] || fail "metainfo project_license is '$(tag project_license)', not MIT"
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "metainfo has no release $version"
for tagname in summary p; do
    grep -q "<$tagname xml:lang=\"zh_CN\">" "$metainfo" ||
        fail "metainfo has no Simplified Chinese $tagname"
done

# Width and height are the two big-endian words after the IHDR tag.
size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
[ "$size" = 128x128 ] || fail "PNG icon is $size, not 128x128"
grep -q '<svg' "$svg" || fail "scalable icon is not SVG"

[ "$failures" -eq 0 ] && echo "desktop files: all checks passed"
[ "$failures" -eq 0 ]
