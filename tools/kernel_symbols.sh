#!/usr/bin/env bash
# Holds the kernels apart at link time: in a build without optimisation (the Debug preset), where
# inline functions and templates stay out of line as weak symbols, no weak symbol of the kernels'
# code (namespace prime::kernels) may be defined in two kernel objects. The linker keeps one copy
# of a weak symbol for every object, so a name shared by two kernels' target regions would run one
# instruction set's code in the other kernel (target_begin.h gives each its own namespace).
#
# Only the table's class, prime::kernels::DivisorTable, is shared: it is declared before any
# region and compiled with the build's own flags in every object, as are the rest of namespace
# prime (the root rule, ItemText, LineSink) and the standard library's templates.
#
# Each kernel object must define its entry point in its own namespace, prime::kernels::<name>,
# and the library's kernel objects weak symbols there too: that shows the build left them out of
# line, so that the check saw what it is there to see. (The tests' SIMDe build of the AVX-512
# kernel is optimised in every build, tests/CMakeLists.txt; it only takes part in the comparison.)
# Usage: tools/kernel_symbols.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: tools/kernel_symbols.sh BUILD_DIR}

mapfile -t objects < <(find "$build" -path '*/kernels/*.cpp.o' \
    ! -name dispatch.cpp.o ! -name divisor_table.cpp.o | sort)
if [ ${#objects[@]} -lt 2 ]; then
    echo "kernel symbols: fewer than two kernel objects under $build" >&2
    exit 1
fi

failed=0
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
for object in "${objects[@]}"; do
    # Weak code and data, demangled: "W name" or "V name", one object's each once.
    nm --defined-only -C "$object" | awk '$2 == "W" || $2 == "V" {
        $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u |
        sed "s|^|$object\t|" >>"$listing"
    # The object's own namespace: the kernels' entry point ListRange names it.
    own=$(nm --defined-only -C "$object" | sed -n 's/.* T \(prime::kernels::[a-z0-9_]*\)::ListRange(.*/\1/p')
    if [ -z "$own" ]; then
        echo "kernel symbols: $object defines no prime::kernels::<name>::ListRange" >&2
        failed=1
    elif [[ $object == */prime/CMakeFiles/* ]] &&
        ! grep -F "$object	" "$listing" | cut -f2 | grep -qF "$own::"; then
        echo "kernel symbols: $object has no weak symbol of $own; build without optimisation" >&2
        failed=1
    fi
done

# Symbols of the kernels' code (prime::kernels, the table's class aside) in two objects or more.
shared=$(cut -f2 "$listing" | sort | uniq -d |
    grep -E '(^|[ (<,&*])prime::kernels::' | grep -vE '^prime::kernels::DivisorTable::' || true)
if [ -n "$shared" ]; then
    echo "kernel symbols: weak symbols defined in more than one kernel object:" >&2
    while IFS= read -r symbol; do
        echo "  $symbol" >&2
        grep -F "	$symbol" "$listing" | cut -f1 | sed 's/^/      in /' >&2
    done <<<"$shared"
    failed=1
fi
echo "kernel symbols: ${#objects[@]} kernel objects, $(cut -f2 "$listing" | sort -u | wc -l) weak symbols"
exit "$failed"
