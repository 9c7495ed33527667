#!/usr/bin/env bash
# Runs lintian on the Debian package a build folder made: any error or
# warning fails. The package carries its own overrides, if any, where
# lintian looks for them.
#   lintian.sh <build folder>
set -euo pipefail
# shellcheck source=../lib/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
deb=$(the_package "$1")
if ! report=$(lintian --fail-on error,warning "$deb"); then
    printf '%s\n' "$report" >&2
    echo "FAIL: lintian found errors or warnings in $(basename "$deb")" >&2
    exit 1
fi
echo "lintian: no error and no warning in $(basename "$deb")"
