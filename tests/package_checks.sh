#!/usr/bin/env bash
# Checks of the Debian package that CPack builds, run by CTest (tests/package.cmake). Nothing
# here installs the package: it is read with dpkg-deb and unpacked into a folder of the build.
#
#   package_checks.sh build CPACK CONFIG FOLDER DEB
#   package_checks.sh control DEB VERSION ARCHITECTURE
#   package_checks.sh files DEB APP_ID ICON_SIZE...
#   package_checks.sh unpack DEB FOLDER
#   package_checks.sh changelog FOLDER VERSION
#   package_checks.sh offscreen FOLDER
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# build CPACK CONFIG FOLDER DEB: CPack, run with CONFIG, writes the package DEB into FOLDER.
# The package of an earlier run is removed first, so that nothing checks a stale one.
build() {
    local cpack=$1 config=$2 folder=$3 deb=$4
    rm -f "$deb"
    "$cpack" --config "$config" -B "$folder"
    [ -f "$deb" ] || fail "CPack wrote no $deb"
}

# control DEB VERSION ARCHITECTURE: the fields of the control file.
control() {
    local deb=$1 version=$2 architecture=$3 field expected actual
    dpkg-deb -f "$deb"
    for field in Package:primes "Version:$version" "Architecture:$architecture" Section:math; do
        expected=${field#*:}
        actual=$(dpkg-deb -f "$deb" "${field%%:*}")
        [ "$actual" = "$expected" ] || fail "${field%%:*} is '$actual', not '$expected'"
    done
    for field in Maintainer Description Homepage; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
    done

    # Depends comes from dpkg-shlibdeps: the libraries the binary links, with versions.
    local depends names package
    depends=$(dpkg-deb -f "$deb" Depends)
    names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
    for package in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6; do
        grep -Fxq "$package" <<<"$names" || fail "Depends lacks $package: $depends"
    done
    [[ $depends =~ libc6\ \(\>=\ [0-9] ]] || fail "Depends gives no version of libc6: $depends"
    # The fonts are compiled into the program, so no font package is wanted.
    [[ $depends != *fonts-* ]] || fail "Depends names a font package: $depends"
}

# files DEB APP_ID ICON_SIZE...: the package holds exactly the program, its desktop files, its
# licences, changelog and manual page, all under /usr and owned by root.
files() {
    local deb=$1 id=$2
    shift 2
    local listing
    listing=$(dpkg-deb -c "$deb")
    echo "$listing"

    local expected=(
        ./usr/bin/primes
        "./usr/share/applications/$id.desktop"
        "./usr/share/metainfo/$id.metainfo.xml"
        ./usr/share/doc/primes/copyright
        ./usr/share/doc/primes/copyright.amiri
        ./usr/share/doc/primes/copyright.dejavu
        ./usr/share/doc/primes/copyright.qt6-translations
        ./usr/share/doc/primes/changelog.gz
        ./usr/share/man/man1/primes.1.gz
    )
    local size
    for size in "$@"; do
        expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
    done

    # The listing's columns: mode, owner/group, size, date, time, path.
    local actual
    actual=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
    diff -u <(printf '%s\n' "${expected[@]}" | sort) <(echo "$actual") ||
        fail "the package's files differ from those expected (- expected, + in the package)"

    awk '$6 !~ /^\.\/usr\// && $6 != "./" { print; bad = 1 } END { exit bad }' <<<"$listing" ||
        fail "entries outside /usr"
    awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' <<<"$listing" ||
        fail "entries not owned by root"
    awk '$1 !~ /^[d-]/ { print; bad = 1 } END { exit bad }' <<<"$listing" ||
        fail "entries that are neither folders nor plain files"
    grep -Eq '^-rwxr-xr-x .* \./usr/bin/primes$' <<<"$listing" || fail "usr/bin/primes is not 0755"
    awk '$6 != "./usr/bin/primes" && $1 ~ /^-/ && $1 != "-rw-r--r--" { print; bad = 1 }
         END { exit bad }' <<<"$listing" || fail "data files that are not 0644"
}

# unpack DEB FOLDER: the package's contents, unpacked afresh into FOLDER.
unpack() {
    local deb=$1 folder=$2
    rm -rf "$folder"
    mkdir -p "$folder"
    dpkg-deb -x "$deb" "$folder"
    local program=$folder/usr/bin/primes
    [ -x "$program" ] || fail "$program is not an executable"
    file "$program"
    file "$program" | grep -q ', stripped' || fail "$program keeps its symbols"
}

# changelog FOLDER VERSION: the unpacked changelog opens with the package's version, and it and
# the manual page are whole gzip files.
changelog() {
    local folder=$1 version=$2
    local log=$folder/usr/share/doc/primes/changelog.gz
    gzip -t "$log" "$folder/usr/share/man/man1/primes.1.gz"
    local actual
    actual=$(gzip -dc "$log" | dpkg-parsechangelog -l - -S Version)
    [ "$actual" = "$version" ] || fail "the changelog's latest entry is $actual, not $version"
}

# offscreen FOLDER: the unpacked program starts without any display, on Qt's offscreen
# platform, and is still running a second later (its libraries and resources were found; an
# offscreen window cannot be closed from outside, so it is stopped with SIGTERM).
offscreen() {
    local program=$1/usr/bin/primes
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$program" &
    local pid=$!
    sleep 1
    kill -0 "$pid" 2>/dev/null || {
        local status=0
        wait "$pid" || status=$?
        fail "$program ended at once, with status $status"
    }
    kill -TERM "$pid"
    wait "$pid" || true
}

command=$1
shift
"$command" "$@"
