#!/usr/bin/env bash
# clang-format over every tracked C++ file of the tree (.clang-format at the root), changing
# nothing: any file that `clang-format -i` would change fails, with the lines it would change.
# Usage: tools/format_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
echo "clang-format: ${#files[@]} files"
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 16 clang-format --dry-run -Werror
