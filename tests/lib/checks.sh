# shellcheck shell=bash
# shellcheck disable=SC2034 # checks_failed is for the sourcing script
# Named checks: each prints ok or FAIL with what it checks, and the failures
# add up in $checks_failed.
#   run_check WHAT COMMAND...       one check
#   run_checks "${checks[@]}"       rows of "what it checks|function"; fails
#                                   if any of them failed
checks_failed=0

run_check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what" >&2
        checks_failed=$((checks_failed + 1))
    fi
}

run_checks() {
    local row before=$checks_failed
    for row in "$@"; do run_check "${row%|*}" "${row##*|}"; done
    [ "$checks_failed" -eq "$before" ]
}

# The path of the one Debian package a build folder made; fails, saying what
# it found, when there is not exactly one.
#   deb=$(the_package BUILD)
the_package() {
    local debs=("$1"/tracklore_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        echo "FAIL: expected one tracklore_*.deb in $1, found: ${debs[*]}" >&2
        return 1
    fi
    realpath "${debs[0]}"
}
