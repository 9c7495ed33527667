#!/usr/bin/env bash
# The hardening of the program the Debian package a build folder made
# ships, as Debian's own packages have it:
# - hardening-check on the packaged program: position-independent, stack
#   protected, read-only relocations, bound at start;
# - what hardening-check cannot tell from the program, read from how every
#   object of the build was compiled: _FORTIFY_SOURCE (hardening-check sees
#   it only where a checked call's size is known at compile time, and says
#   "no" for a program with none), stack clash protection (it sees only the
#   probes of large frames, and only with an objdump that disassembles the
#   program's architecture: for arm64 on amd64 it says it cannot), and control-flow protection: x86-64's, or
#   arm64's branch protection.
# The linker marks a program for control-flow protection only when every
# object it links is marked; where the C library's start files are not,
# as on Debian 12 and 13, every object of ours must be, and the program
# then cannot be. The architecture is the program's, for a cross build's
# too.
#   hardening.sh <build folder>
set -euo pipefail
# shellcheck source=../lib/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
build=$1
deb=$(the_package "$build")
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
program=$unpacked/usr/bin/tracklore
# It exits non-zero over the lines it cannot tell; those are read below.
report=$({ hardening-check "$program" || true; } | tail -n +2)
printf '%s\n' "$report"

says_yes() { grep -q "^ $1: yes" <<<"$report"; }
position_independent() { says_yes "Position Independent Executable"; }
stack_protected() { says_yes "Stack protected"; }
read_only_relocations() { says_yes "Read-only relocations"; }
immediate_binding() { says_yes "Immediate binding"; }

# Every compile of the build, its flags one a line.
compiles=$(python3 -c '
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    print(" ".join(shlex.split(entry["command"])))' "$build/compile_commands.json")
every_compile_has() { ! grep -qv -- " $1\( \|$\)" <<<"$compiles"; }
fortified() { every_compile_has -D_FORTIFY_SOURCE=2 && every_compile_has -O2; }
stack_clash_protected() { every_compile_has -fstack-clash-protection; }

# The compiler's flag for control-flow protection, and the marking it
# leaves in an object, on the program's architecture.
case $(readelf -h "$program" | sed -n 's/^ *Machine: *//p') in
*X86-64*) control_flow_flag=-fcf-protection control_flow_note='x86 feature: IBT, SHSTK' ;;
AArch64) control_flow_flag=-mbranch-protection=standard control_flow_note='AArch64 feature: BTI, PAC' ;;
*) control_flow_flag= ;;
esac
compiler=$(head -n 1 <<<"$compiles" | cut -d ' ' -f 1)
marked() { readelf -n "$1" | grep -q "$control_flow_note"; }
# The program's own objects, and those of the libraries of ours it links.
our_objects() {
    find "$build/ui/qt/CMakeFiles" "$build/decode/CMakeFiles" -name '*.o'
}
control_flow_protected() {
    local object start unmarked=()
    every_compile_has "$control_flow_flag" || return 1
    while read -r object; do
        marked "$object" || { echo "not marked: $object" >&2; return 1; }
    done < <(our_objects)
    for start in Scrt1.o crti.o crtn.o; do
        marked "$("$compiler" -print-file-name="$start")" || unmarked+=("$start")
    done
    if [ ${#unmarked[@]} -gt 0 ]; then
        echo "the C library's ${unmarked[*]} carry no marking: the program cannot be marked"
        return 0
    fi
    says_yes "Control flow integrity"
}

checks=("the packaged program is position-independent|position_independent"
    "its stack is protected|stack_protected"
    "its relocations are read-only|read_only_relocations"
    "its symbols are bound at start|immediate_binding"
    "every object is compiled with _FORTIFY_SOURCE=2, optimised|fortified"
    "every object is compiled with stack clash protection|stack_clash_protected")
if [ -n "$control_flow_flag" ]; then
    checks+=("every object of ours carries control-flow protection|control_flow_protected")
fi
run_checks "${checks[@]}"
