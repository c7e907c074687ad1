#!/usr/bin/env bash
# Checks of the Debian package that CPack builds, run by CTest (tests/package.cmake). Nothing
# here installs the package: it is read with dpkg-deb and unpacked into a folder of the build.
#
#   package_checks.sh build CPACK CONFIG FOLDER DEB
#   package_checks.sh refuses CPACK CONFIG FOLDER
#   package_checks.sh control DEB COMMAND VERSION ARCHITECTURE
#   package_checks.sh lintian DEB
#   package_checks.sh files DEB COMMAND APP_ID ICON_SIZE...
#   package_checks.sh unpack DEB FOLDER COMMAND
#   package_checks.sh hardening FOLDER COMMAND BUILT
#   package_checks.sh nothing_embedded FOLDER COMMAND
#   package_checks.sh copyright FOLDER COMMAND METAINFO
#   package_checks.sh changelog FOLDER COMMAND VERSION
#   package_checks.sh offscreen FOLDER COMMAND QT_PLUGINS
set -euo pipefail
source "$(dirname "$0")/installed_files.sh"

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

# refuses CPACK CONFIG FOLDER: without one of the tools that the package needs (cpack run with a
# PATH that holds only the others), CPack stops, naming the tool and its Debian package, and
# writes no package.
refuses() {
    local cpack=$1 config=$2 folder=$3
    local tools=(dpkg-shlibdeps:dpkg-dev file:file dpkg-buildflags:dpkg-dev)
    local entry tool package other bin output status
    for entry in "${tools[@]}"; do
        tool=${entry%%:*} package=${entry#*:}
        bin=$folder/without-$tool/bin
        rm -rf "$folder/without-$tool"
        mkdir -p "$bin"
        for other in "${tools[@]}"; do
            other=${other%%:*}
            [ "$other" = "$tool" ] || ln -s "$(command -v "$other")" "$bin/$other"
        done
        status=0
        output=$(PATH=$bin "$cpack" --config "$config" -B "$folder/without-$tool" 2>&1) ||
            status=$?
        echo "$output"
        # CMake wraps its messages: the words, one space apart.
        output=$(tr -s ' \n' '  ' <<<"$output")
        [ "$status" -ne 0 ] || fail "cpack without $tool succeeded"
        grep -q "$tool not found" <<<"$output" || fail "cpack without $tool did not name it"
        grep -q "Debian package $package" <<<"$output" ||
            fail "cpack without $tool did not name the package $package"
        ! compgen -G "$folder/without-$tool/*.deb" >/dev/null ||
            fail "cpack without $tool wrote a package"
    done
}

# control DEB COMMAND VERSION ARCHITECTURE: the fields of the control file; the package is named
# like its command.
control() {
    local deb=$1 command=$2 version=$3 architecture=$4 field expected actual
    dpkg-deb -f "$deb"
    for field in "Package:$command" "Version:$version" "Architecture:$architecture" Section:math; do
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
    # The faces that the window draws with, and Qt's Arabic translation, come from the system.
    for package in fonts-hosny-amiri fonts-dejavu-core qt6-translations-l10n; do
        grep -Fxq "$package" <<<"$names" || fail "Depends lacks $package: $depends"
    done
}

# lintian DEB: Debian's package checker, every tag shown (experimental, informational and
# pedantic ones too), finds no error, warning, informational or pedantic tag: among those are
# a missing BIND_NOW and sections that Debian strips (hardening-no-bindnow,
# binary-has-unneeded-section). Experimental tags are shown, not counted: they change between
# lintian's versions.
lintian() {
    command lintian --display-experimental --display-info --pedantic \
        --fail-on error,warning,info,pedantic "$1" ||
        fail "lintian reports tags"
}

# files DEB COMMAND APP_ID ICON_SIZE...: the package holds exactly the files of an install
# (tests/installed_files.sh) under /usr, all owned by root.
files() {
    local deb=$1 command=$2
    local listing
    listing=$(dpkg-deb -c "$deb")
    echo "$listing"

    # The listing's columns: mode, owner/group, size, date, time, path.
    local actual
    actual=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
    diff -u <(installed_files "${@:2}" | sed 's|^|./usr/|') <(echo "$actual") ||
        fail "the package's files differ from those expected (- expected, + in the package)"

    awk '$6 !~ /^\.\/usr\// && $6 != "./" { print; bad = 1 } END { exit bad }' <<<"$listing" ||
        fail "entries outside /usr"
    awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' <<<"$listing" ||
        fail "entries not owned by root"
    awk '$1 !~ /^[d-]/ { print; bad = 1 } END { exit bad }' <<<"$listing" ||
        fail "entries that are neither folders nor plain files"
    grep -Eq "^-rwxr-xr-x .* \./usr/bin/$command\$" <<<"$listing" ||
        fail "usr/bin/$command is not 0755"
    awk -v program="./usr/bin/$command" '
        $6 != program && $1 ~ /^-/ && $1 != "-rw-r--r--" { print; bad = 1 }
        END { exit bad }' <<<"$listing" || fail "data files that are not 0644"
}

# unpack DEB FOLDER COMMAND: the package's contents, unpacked afresh into FOLDER.
unpack() {
    local deb=$1 folder=$2 command=$3
    rm -rf "$folder"
    mkdir -p "$folder"
    dpkg-deb -x "$deb" "$folder"
    local program=$folder/usr/bin/$command
    [ -x "$program" ] || fail "$program is not an executable"
    file "$program"
    file "$program" | grep -q ', stripped' || fail "$program keeps its symbols"
}

# hardening FOLDER COMMAND BUILT: hardening-check (devscripts) passes on the unpacked program
# and finds each of Debian's hardening features in it, and the marking for control-flow checks.
# Stack clash protection shows only in the probes of a frame larger than a page or of a size
# known at run time, and the program has no such frame (hardening-check then says "unknown"):
# that each of its compilation units was compiled with it, and with -fcf-protection, is read
# from the options that GCC records in the debugging information of BUILT, the program as it was
# built, before it was stripped for the package.
hardening() {
    local program=$1/usr/bin/$2 built=$3 report feature status=0
    report=$(hardening-check "$program") || status=$?
    echo "$report"
    [ "$status" -eq 0 ] || fail "hardening-check exits with status $status"
    for feature in "Position Independent Executable" "Stack protected" \
        "Fortify Source functions" "Read-only relocations" "Immediate binding" \
        "Control flow integrity"; do
        grep -q "^ $feature: yes" <<<"$report" || fail "hardening-check: $feature is not yes"
    done
    grep -Eq "^ Stack clash protection: (yes|unknown)" <<<"$report" ||
        fail "hardening-check: Stack clash protection is neither yes nor unknown"

    local producers
    producers=$(readelf --debug-dump=info --dwarf-depth=1 "$built" |
        sed -nE 's/^.*DW_AT_producer +: (\([^)]*\): )?(GNU C.*)$/\2/p')
    [ -n "$producers" ] || fail "$built names no compiler"
    echo "$(wc -l <<<"$producers") compilation units in $built"
    for feature in -fstack-clash-protection -fcf-protection=full; do
        ! grep -v -- " $feature\( \|\$\)" <<<"$producers" ||
            fail "compilation units of $built built without $feature"
    done
}

# nothing_embedded FOLDER COMMAND: the unpacked program holds no font and no translation. Qt's
# resource compiler keeps each file's name uncompressed, in big-endian UTF-16, beside its data
# (which it may compress), so a font or a .qm compiled in shows as such a name. The program's
# own strings are UTF-16 only in the byte order of the machine, and so is a little-endian name
# preceded by a zero byte: window/system_resources.cpp writes its .qm name in Latin-1.
nothing_embedded() {
    local program=$1/usr/bin/$2 suffix big found=0
    [ -f "$program" ] || fail "no $program"
    for suffix in ttf otf qm; do
        # ".SUFFIX" in UTF-16, big-endian, as the resource compiler writes names (the
        # program's own strings are little-endian).
        big=$(sed 's/./\\x00&/g' <<<"$suffix")
        if LC_ALL=C grep -aPq "\\x00\\x2e$big" "$program"; then
            echo "$program holds a file named *.$suffix"
            found=1
        fi
    done
    [ "$found" -eq 0 ] || fail "fonts or translations are compiled into $program"
}

# copyright FOLDER COMMAND METAINFO: the unpacked copyright file is in Debian's machine-readable
# format and agrees with the metainfo's licences (tests/copyright_check.py).
copyright() {
    local folder=$1 command=$2 metainfo=$3
    /usr/bin/python3 "$(dirname "$0")/copyright_check.py" \
        "$folder/usr/share/doc/$command/copyright" "$metainfo" "$(dirname "$0")/.."
}

# changelog FOLDER COMMAND VERSION: the unpacked changelog opens with the package's version, and
# it and the manual page are whole gzip files.
changelog() {
    local folder=$1 command=$2 version=$3
    local log=$folder/usr/share/doc/$command/changelog.gz
    gzip -t "$log" "$folder/usr/share/man/man1/$command.1.gz"
    local actual
    actual=$(gzip -dc "$log" | dpkg-parsechangelog -l - -S Version)
    [ "$actual" = "$version" ] || fail "the changelog's latest entry is $actual, not $version"
}

# started PROGRAM LOG [VARIABLE=VALUE...]: the program, started without any display on Qt's
# offscreen platform with the variables given, is still running a second later; its stderr goes
# to LOG. An offscreen window cannot be closed from outside, so it is stopped with SIGTERM.
started() {
    local program=$1 log=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$@" "$program" 2>"$log" &
    local pid=$!
    sleep 1
    kill -0 "$pid" 2>/dev/null || {
        local status=0
        wait "$pid" || status=$?
        cat "$log" >&2
        fail "$program ended at once, with status $status"
    }
    kill -TERM "$pid"
    wait "$pid" || true
    cat "$log"
}

# offscreen FOLDER COMMAND QT_PLUGINS: the unpacked program starts, and finds the faces and the
# translation that it takes from the system (it says nothing about them). Without them, a copy of
# it, whose qt.conf points Qt's translations folder at an empty one (and its plugins folder at
# QT_PLUGINS, Qt's own), run with a fontconfig that knows no font, still starts, and says on
# stderr what is missing and which Debian package brings it.
offscreen() {
    local folder=$1 command=$2 plugins=$3
    local program=$folder/usr/bin/$command log=$folder/../offscreen.log
    started "$program" "$log"
    ! grep -q 'primes\.resources' "$log" || fail "$program misses what it takes from the system"

    local bare=$folder/../bare
    rm -rf "$bare"
    mkdir -p "$bare/translations"
    cp "$program" "$bare/"
    printf '[Paths]\nPlugins=%s\nTranslations=%s\n' "$plugins" "$bare/translations" \
        >"$bare/qt.conf"
    printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$bare/fonts.conf"
    started "$bare/$command" "$bare/stderr.log" FONTCONFIG_FILE="$bare/fonts.conf"
    local package
    for package in fonts-hosny-amiri fonts-dejavu-core qt6-translations-l10n; do
        grep -q "primes\.resources: .*(Debian package $package)" "$bare/stderr.log" ||
            fail "without its fonts and translation, $program did not name $package"
    done
}

command=$1
shift
"$command" "$@"
