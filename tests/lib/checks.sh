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
