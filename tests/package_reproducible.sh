#!/usr/bin/env bash
# The same sources give the same Debian package, byte for byte, wherever and whenever they are
# built. Two copies of the sources, in folders of different names and depths, are built one
# after the other as the README's Install section says (the build that ./run makes,
# tools/build_program.sh, then its package target): the first with its build folder inside it,
# the second, made after the first was built, with its files given other times and its build
# folder outside it, under another umask and time zone. The two .deb files must be identical;
# when they are not, the members, files and program sections that differ are named.
#
# The copies are clones of the source folder's git checkout (its last commit: uncommitted
# changes are left out), or plain copies of the folder when it is no checkout. Each package's
# files must then carry the sources' date (cmake/source_date.cmake): the commit's time, or the
# changelog's for plain copies; the program's resources as well. A copy of the commit made
# without git, inside the checkout's own tree, must take the changelog's date.
#
#   package_reproducible.sh FOLDER DEB_NAME
#
# DEB_NAME is the file that the package target writes, COMMAND_VERSION_ARCH.deb, whose program
# is usr/bin/COMMAND.
set -euo pipefail
folder=$1 deb_name=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The build's own date is under test: none comes from outside.
unset SOURCE_DATE_EPOCH
rm -rf "$folder"
mkdir -p "$folder"

is_checkout() {
    [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null)" = "$(realpath "$1")" ]
}

# copy_sources DESTINATION: a copy of the sources, a clone or a plain copy.
copy_sources() {
    mkdir -p "$(dirname "$1")"
    if is_checkout "$source_dir"; then
        git clone --quiet "$source_dir" "$1"
    else
        mkdir -p "$1"
        tar -C "$source_dir" --exclude=./build -c . | tar -C "$1" -x
    fi
}

# build SOURCES BUILD: the package of SOURCES, built in BUILD; its log in BUILD.log.
build() {
    local sources=$1 build=$2
    echo "building $sources in $build at $(date -u +%T) (umask $(umask), TZ=${TZ:-unset})"
    mkdir -p "$(dirname "$build")"
    if ! { "$sources/tools/build_program.sh" "$build" &&
        cmake --build "$build" --target package; } >"$build.log" 2>&1; then
        tail -n 40 "$build.log" >&2
        fail "the build of $sources failed"
    fi
    [ -f "$build/$deb_name" ] || fail "no $build/$deb_name"
}

first=$folder/a/src
second=$folder/the-second-copy/of/the/sources
copy_sources "$first"
(umask 022 && export TZ=UTC && build "$first" "$first/build/run")

copy_sources "$second"
find "$second" -exec touch -h -d '2001-02-03 04:05:06' {} +
second_build=$folder/the-second-copy/elsewhere/build
(umask 002 && export TZ=Pacific/Kiritimati && build "$second" "$second_build")

if is_checkout "$source_dir"; then
    date_epoch=$(git -C "$first" show --no-show-signature -s --format=%ct HEAD)
    [ -z "$(git -C "$source_dir" status --porcelain)" ] ||
        echo "note: uncommitted changes in $source_dir are not in the copies"
else
    date_epoch=$(dpkg-parsechangelog -l "$source_dir/data/changelog" -S Timestamp)
fi
echo "the sources' date: $date_epoch ($(date -u -d "@$date_epoch"))"

# hint A B: what differs between the packages A and B, member by member; diffoscope's report
# too when it is installed.
hint() {
    local a=$1 b=$2 work=$folder/differences side member
    for side in a b; do
        mkdir -p "$work/$side/data"
        (cd "$work/$side" && ar x "$(realpath "${!side}")")
    done
    # The members' headers: modes and times.
    diff <(ar tv "$a") <(ar tv "$b") || true
    for member in $(ar t "$a"); do
        cmp -s "$work/a/$member" "$work/b/$member" || echo "member $member differs"
    done
    for side in a b; do
        tar -C "$work/$side/data" -xf "$work/$side"/data.tar.*
        tar -tvf "$work/$side"/data.tar.* >"$work/$side/listing"
    done
    diff "$work/a/listing" "$work/b/listing" || true
    local file
    while IFS= read -r file; do
        [ -f "$work/a/data/$file" ] || continue
        cmp -s "$work/a/data/$file" "$work/b/data/$file" && continue
        echo "file $file differs"
        elf_sections_differ "$work/a/data/$file" "$work/b/data/$file"
    done < <(cd "$work/a/data" && find . -type f | sort)
    if command -v diffoscope >/dev/null; then
        diffoscope "$a" "$b" || true
    fi
}

# elf_sections_differ A B: for two ELF files, the sections whose bytes differ.
elf_sections_differ() {
    local a=$1 b=$2 section
    file "$a" | grep -q ELF || return 0
    for section in $(readelf -SW "$a" | sed -nE 's/^ *\[ *[0-9]+\] (\.[^ ]+) .*/\1/p'); do
        objcopy -O binary --only-section="$section" "$a" "$a$section" 2>/dev/null || continue
        objcopy -O binary --only-section="$section" "$b" "$b$section" 2>/dev/null || continue
        cmp -s "$a$section" "$b$section" || echo "  section $section differs"
    done
}

a=$first/build/run/$deb_name
b=$second_build/$deb_name
if ! cmp "$a" "$b"; then
    hint "$a" "$b"
    fail "the two builds gave different packages"
fi
echo "the two packages are identical: $(sha256sum <"$a")"

# Every entry of the package is dated at the sources' date, not at the build's.
dated=$(dpkg-deb --fsys-tarfile "$a" | tar -tv --full-time --utc)
awk -v when="$(date -u -d "@$date_epoch" '+%F %T')" '
    $4 " " $5 != when { print; bad = 1 } END { exit bad }' <<<"$dated" ||
    fail "entries not dated $(date -u -d "@$date_epoch")"
# The resource compiler stores each file's time as milliseconds, in eight bytes, big-endian.
mkdir -p "$folder/unpacked"
dpkg-deb -x "$a" "$folder/unpacked"
/usr/bin/python3 -c '
import sys
stamp = (int(sys.argv[2]) * 1000).to_bytes(8, "big")
sys.exit(stamp not in open(sys.argv[1], "rb").read())' \
    "$folder/unpacked/usr/bin/${deb_name%%_*}" "$date_epoch" ||
    fail "the program's resources do not carry the sources' date"

# Without git, inside the checkout's own tree, the sources' date is the changelog's.
if is_checkout "$source_dir"; then
    exported=$folder/exported
    mkdir -p "$exported"
    git -C "$first" archive HEAD | tar -C "$exported" -x
    (cd "$exported" && cmake --preset run -B "$exported/build" >"$exported.log" 2>&1) || {
        cat "$exported.log" >&2
        fail "the copy without git did not configure"
    }
    configured=$(sed -nE 's/^set\(CPACK_PRIMES_SOURCE_DATE_EPOCH "([0-9]*)"\)$/\1/p' \
        "$exported/build/CPackConfig.cmake")
    changelog_date=$(dpkg-parsechangelog -l "$exported/data/changelog" -S Timestamp)
    [ "$configured" = "$changelog_date" ] ||
        fail "without git the sources' date is '$configured', not the changelog's $changelog_date"
    echo "without git: the changelog's date, $changelog_date"
fi
