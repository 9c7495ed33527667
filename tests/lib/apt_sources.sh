#!/usr/bin/env bash
# Prints this machine's Debian apt sources for another suite, one line per
# source ("deb [signed-by=KEY] URI SUITE COMPONENTS"), read from one-line and
# deb822 files alike, with only the suite changed: for bookworm,
# bookworm-updates and bookworm-security on Debian 12, SUITE, SUITE-updates
# and SUITE-security. Sources of other suites (another vendor's) are left
# out. mmdebstrap takes each line as one source.
#
# usage: apt_sources.sh SUITE
set -euo pipefail
suite=$1
# shellcheck source=/dev/null
from=$(. /etc/os-release && echo "$VERSION_CODENAME")
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] || continue
    case $file in
    *.sources) awk -v RS= -F '\n' '
        {
            types = uris = suites = comps = key = ""
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^#/) continue
                split($i, kv, ":[ \t]*")
                name = tolower(kv[1]); value = substr($i, length(kv[1]) + 2)
                sub(/^[ \t]+/, "", value)
                if (name == "types") types = value
                else if (name == "uris") uris = value
                else if (name == "suites") suites = value
                else if (name == "components") comps = value
                else if (name == "signed-by" && value ~ /^\//) key = value
            }
            if (types !~ /(^| )deb( |$)/) next
            n = split(uris, u, " "); m = split(suites, s, " ")
            for (a = 1; a <= n; a++) for (b = 1; b <= m; b++)
                print "deb" (key ? " [signed-by=" key "]" : "") " " u[a] " " s[b] " " comps
        }' "$file" ;;
    *) sed -e 's/#.*//' "$file" | awk '$1 == "deb"' ;;
    esac
done | awk -v from="$from" -v to="$suite" '
    {
        # The suite is the field after the URI; options may come before.
        i = 2
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        i++
        if ($i != from && index($i, from "-") != 1) next
        $i = to substr($i, length(from) + 1)
        print
    }'
