# Sourced by ./test, ./run, ./benchmark and tools/make_images.sh: installs the Debian packages
# they need, skipping those already installed so that a second run costs nothing.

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

# The window: Qt Widgets, and the xcb headers for the taskbar state.
BUILD_PACKAGES+=(qt6-base-dev libxcb1-dev)

# What the window takes from the system when it runs, as the Debian package depends on it: the
# faces it draws with, and Qt's own Arabic translation of the toolkit's texts.
RUN_PACKAGES=(fonts-hosny-amiri fonts-dejavu-core qt6-translations-l10n)

# The window's X11 tests run against private X servers, bare and under two window managers (the
# session script waits for a manager with xprop and gives it a D-Bus bus); they type with XTEST
# and read the cursor with XFixes.
WINDOW_TEST_PACKAGES=(xvfb x11-utils openbox xfwm4 dbus-daemon libxcb-xtest0-dev libxcb-xfixes0-dev)

# The AT-SPI test reads the running program as a screen reader does: a private D-Bus session
# bus (dbus-daemon, dbus-send), the accessibility bus and its registry, pyatspi for the system's
# python3, and xdotool for real X input.
WINDOW_TEST_PACKAGES+=(dbus-bin at-spi2-core python3-pyatspi xdotool)

# Long pastes come from another X client owning the clipboard (xclip); the style matrix draws
# with adwaita-qt6's styles; the Wayland session runs weston with XWayland and Qt's Wayland
# platform; the native Wayland frame is read from screenshots (imagemagick's import).
WINDOW_TEST_PACKAGES+=(xclip adwaita-qt6 weston xwayland qt6-wayland imagemagick)

# The desktop session test reads the window managers' properties and sends them their messages
# through python3-xlib, and calls the program on the session bus as a desktop does with gdbus
# (libglib2.0-bin); the screen reader's test at scale grabs the window with xwd (x11-apps) to see
# that it repaints.
WINDOW_TEST_PACKAGES+=(python3-xlib libglib2.0-bin x11-apps)

# What a screen reader says of the window: Orca, and speech-dispatcher, which it speaks through
# with its espeak-ng module (the tests send the sound nowhere); espeak-ng itself shows how the
# voice reads a text.
WINDOW_TEST_PACKAGES+=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng)

# The benchmarks (./benchmark), which the test build also compiles for the lint.
BENCH_PACKAGES=(libbenchmark-dev)

# The lint of ./test: clang-tidy over the program's sources, its tests and its benchmarks, and
# clang-format over every tracked C++ file.
LINT_PACKAGES=(clang-tidy clang-format "${BENCH_PACKAGES[@]}")

# The fuzz build of ./test: clang and its sanitizer and libFuzzer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# The desktop files' validators; what the Debian package's build needs: Debian's compiler flags
# (dpkg-buildflags) and the binary's dependencies (dpkg-shlibdeps, file); and what checks the
# package: lintian, hardening-check (devscripts) and python3-debian for the copyright file.
PACKAGE_TEST_PACKAGES=(desktop-file-utils appstream dpkg-dev file lintian devscripts python3-debian)
