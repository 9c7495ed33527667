# shellcheck shell=bash
# Runs named checks, one row each, "what it checks|function": prints ok or
# FAIL with the name of each, and fails if any check failed.
#   run_checks "${checks[@]}"
run_checks() {
    local row failures=0
    for row in "$@"; do
        if "${row##*|}"; then
            echo "ok: ${row%|*}"
        else
            echo "FAIL: ${row%|*}" >&2
            failures=$((failures + 1))
        fi
    done
    [ "$failures" -eq 0 ]
}
