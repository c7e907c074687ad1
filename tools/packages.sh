# Sourced by ./test and ./run: installs the Debian packages the build needs, skipping those
# already installed so that a second run costs nothing.

# ensure_packages NAME...
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # A new machine may have no package lists yet; update only when the install cannot proceed.
    if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
        "${sudo[@]}" apt-get update
        "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# What every build needs: the compiler, CMake and Ninja, the toolkit, the test framework.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev)

# The tests build the AVX-512 kernel a second time against SIMDe's portable intrinsics.
BUILD_PACKAGES+=(libsimde-dev)

# The window: Qt Widgets, the xcb headers for the taskbar state, and the fonts compiled in.
BUILD_PACKAGES+=(qt6-base-dev libxcb1-dev fonts-hosny-amiri fonts-dejavu-core)

# The window's X11 test runs against a private, bare X server.
WINDOW_TEST_PACKAGES=(xvfb)

# The fuzz build of ./test: clang and its sanitizer and libFuzzer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# The desktop files' validators, and what CPack needs to build the Debian package and read the
# binary's dependencies (dpkg-shlibdeps, file).
PACKAGE_TEST_PACKAGES=(desktop-file-utils appstream dpkg-dev file)
