#!/usr/bin/env bash
# clang-tidy over the program's own sources (prime/, window/, main.cpp), its tests and its
# benchmarks, with the compile commands of a configured and built build folder (generated moc
# files must exist; the test preset builds the benchmarks too). Any warning fails.
# Usage: tools/tidy.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/tidy.sh BUILD_DIR}

mapfile -t files < <(git ls-files -- 'prime/*.cpp' 'window/*.cpp' main.cpp 'tests/*.cpp' \
    'bench/*.cpp')
echo "clang-tidy: ${#files[@]} files"
printf '%s\n' "${files[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --warnings-as-errors='*'
