#!/usr/bin/env bash
# Configures a Release build of the program in BUILD_DIR, tests off, and builds everything in it:
# the program and all else that `cmake --install BUILD_DIR` installs (the compressed changelog
# and manual page among it). ./run builds build/run this way; the install test, a build of its
# own.
#
#   tools/build_program.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$source_dir" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRIMES_BUILD_TESTS=OFF
cmake --build "$1"
