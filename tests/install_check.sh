#!/usr/bin/env bash
# The README's install steps in their order, from a build folder of their own: the build that
# ./run makes (tools/build_program.sh), then `cmake --install` into a temporary prefix, which
# must then hold exactly the program and its files.
#
#   install_check.sh FOLDER APP_ID ICON_SIZE...
set -euo pipefail
folder=$1 id=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

rm -rf "$folder"
"$source_dir/tools/build_program.sh" "$folder/build"
cmake --install "$folder/build" --prefix "$folder/prefix"

expected=(
    bin/primes
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    share/doc/primes/copyright
    share/doc/primes/copyright.amiri
    share/doc/primes/copyright.dejavu
    share/doc/primes/copyright.qt6-translations
    share/doc/primes/changelog.gz
    share/man/man1/primes.1.gz
)
for size in "$@"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
installed=$(cd "$folder/prefix" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$installed" != "$wanted" ]; then
    echo "FAIL: installed files differ from those expected (< installed, > expected):" >&2
    diff <(echo "$installed") <(echo "$wanted") >&2 || true
    exit 1
fi
[ -x "$folder/prefix/bin/primes" ] || { echo "FAIL: bin/primes is not executable" >&2; exit 1; }
gzip -t "$folder/prefix/share/doc/primes/changelog.gz" "$folder/prefix/share/man/man1/primes.1.gz"
echo "installed ${#expected[@]} files"
