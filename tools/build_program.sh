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
# The run preset of CMakePresets.json, in the folder given.
cd "$source_dir"
cmake --preset run -B "$1"
cmake --build "$1"
