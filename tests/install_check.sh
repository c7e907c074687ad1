#!/usr/bin/env bash
# The README's install steps in their order, from a build folder of their own: the build that
# ./run makes (tools/build_program.sh), then `cmake --install` into a temporary prefix, which
# must then hold exactly the program and its files (tests/installed_files.sh).
#
#   install_check.sh FOLDER COMMAND APP_ID ICON_SIZE...
set -euo pipefail
folder=$1 command=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/tests/installed_files.sh"

rm -rf "$folder"
"$source_dir/tools/build_program.sh" "$folder/build"
cmake --install "$folder/build" --prefix "$folder/prefix"

prefix=$folder/prefix
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
wanted=$(installed_files "${@:2}")
if [ "$installed" != "$wanted" ]; then
    echo "FAIL: installed files differ from those expected (< installed, > expected):" >&2
    diff <(echo "$installed") <(echo "$wanted") >&2 || true
    exit 1
fi
[ -x "$prefix/bin/$command" ] || { echo "FAIL: bin/$command is not executable" >&2; exit 1; }
gzip -t "$prefix/share/doc/$command/changelog.gz" "$prefix/share/man/man1/$command.1.gz"
echo "installed $(wc -l <<<"$wanted") files"
