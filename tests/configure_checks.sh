#!/usr/bin/env bash
# A configuration that lacks a dependency stops with a message that names the Debian package to
# install, and for what only the tests need, the option that builds without them; with that
# option the same configuration goes through. Each case hides one package from CMake
# (CMAKE_DISABLE_FIND_PACKAGE_NAME) and configures a fresh build folder.
#
#   configure_checks.sh CMAKE FOLDER
set -euo pipefail
cmake=$1 folder=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# CMake's find_package name, the Debian package, and whether only the tests need it.
cases=(
    Qt6:qt6-base-dev:program
    GTest:libgtest-dev:tests
)
for entry in "${cases[@]}"; do
    IFS=: read -r name package needed_by <<<"$entry"
    build=$folder/without-$name
    rm -rf "$build"
    configure=("$cmake" -S "$source_dir" -B "$build" -G Ninja
        "-DCMAKE_DISABLE_FIND_PACKAGE_$name=ON")
    status=0
    output=$("${configure[@]}" 2>&1) || status=$?
    # CMake wraps its messages: the words, one space apart.
    message=$(grep -A8 '^CMake Error' <<<"$output" | tr -s ' \n' '  ') || true
    echo "without $name: $message"
    [ "$status" -ne 0 ] || fail "the configuration without $name went through"
    grep -q "install the Debian package $package " <<<"$message" ||
        fail "the configuration without $name did not name $package"
    if [ "$needed_by" = tests ]; then
        grep -q -- "-DPRIMES_BUILD_TESTS=OFF" <<<"$message" ||
            fail "the configuration without $name did not name the option that turns tests off"
        "${configure[@]}" -DPRIMES_BUILD_TESTS=OFF >/dev/null ||
            fail "with -DPRIMES_BUILD_TESTS=OFF, the configuration without $name still stops"
    else
        ! grep -q PRIMES_BUILD_TESTS <<<"$message" ||
            fail "the configuration without $name offers to turn the tests off, which cannot help"
    fi
done
