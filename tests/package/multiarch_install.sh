#!/usr/bin/env bash
# A cross build's package (arm64 on amd64) where Debian installs it: in a
# system that has its architecture beside the native one (multiarch), as
# the arm64 root does. Its Depends are the versions dpkg-shlibdeps read from
# that architecture's libraries; apt installs it with them, every file it
# holds is there, and its purge leaves none of them and no other package
# changed. Needs root; it waits for the package manager's lock.
#   multiarch_install.sh <build folder>
set -euo pipefail
# shellcheck source=../lib/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
build=$1
deb=$(the_package "$build")
arch=$(dpkg-deb -f "$deb" Architecture)
package=$(dpkg-deb -f "$deb" Package):$arch
depends=$(dpkg-deb -f "$deb" Depends)
echo "${deb##*/}: Depends: $depends"

apt() {
    env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
packages() { dpkg-query -W -f '${binary:Package} ${Version} ${Status}\n' | LC_ALL=C sort; }
# The files it holds, as installed paths (its folders are shared).
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
[ -n "$files" ] || { echo "FAIL: ${deb##*/} holds no file" >&2; exit 1; }

foreign_architecture() { dpkg --print-foreign-architectures | grep -qx "$arch"; }
versioned_from_libraries() {
    grep -Eq "(^|, )libc6 \(>= [^)]+\)" <<<"$depends" &&
        grep -Eq "(^|, )libqt6widgets6 \(>= [^)]+\)" <<<"$depends"
}

packages_before=$(packages)
installed() {
    apt install "$deb" >/dev/null &&
        [ "$(dpkg-query -W -f '${Status}' "$package")" = "install ok installed" ]
}
all_there() {
    local file
    while read -r file; do
        [ -e "$file" ] || { echo "missing: $file" >&2; return 1; }
    done <<<"$files"
}
purged() {
    apt purge "$package" >/dev/null && ! dpkg-query -W "$package" >/dev/null 2>&1
}
none_left() {
    local file left=0
    while read -r file; do
        [ ! -e "$file" ] || { echo "left: $file" >&2; left=1; }
    done <<<"$files"
    return "$left"
}
nothing_else_changed() {
    diff <(printf '%s\n' "$packages_before") <(packages) >&2
}
run_checks "the package is for $arch, an architecture this system has beside its own|foreign_architecture" \
    "its Depends give the versions of $arch's libraries (dpkg-shlibdeps)|versioned_from_libraries" \
    "apt installs $package with its dependencies|installed" \
    "every file it holds is installed|all_there" \
    "apt purges it|purged" \
    "none of its files is left|none_left" \
    "every other package is as it was before|nothing_else_changed"
