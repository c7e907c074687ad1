# The Debian package, built by CPack from the install rules: `cmake --build BUILD --target package`
# writes BUILD/PACKAGE_VERSION_ARCH.deb, the package named like the command. The dependencies on
# libraries are read from the binary by dpkg-shlibdeps (dpkg-dev) and file; the window's faces
# and Qt's Arabic translation are the system's, so the package depends on the three packages
# that install them. cmake/package_preflight.cmake stops the package target when a tool it needs
# is missing or the build lacks Debian's flags (cmake/debian_flags.cmake).
set(PRIMES_PACKAGE_CONTACT
    "The Primes in a Range developers <primesinrange@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PRIMES_COMMAND})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Primes in a Range developers")
set(CPACK_PACKAGE_CONTACT ${PRIMES_PACKAGE_CONTACT})
set(CPACK_PACKAGE_HOMEPAGE_URL https://primesinrange.github.io/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the prime numbers between two whole numbers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The folders that the install makes take Debian's mode, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Debian ships binaries without their debugging information (and without the sections that
# dh_strip removes: see the install rule of the program).
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_preflight.cmake)
set(CPACK_PRIMES_DEBIAN_FLAGS_MISSING "${PRIMES_DEBIAN_FLAGS_MISSING}")
set(CPACK_PRIMES_SOURCE_DATE_EPOCH "${PRIMES_SOURCE_DATE_EPOCH}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
A small window, laid out right to left in Arabic, that lists the prime
numbers of a range. Type the start and the end of the range, in Western or
Arabic-Indic digits, press the Process button, and the list fills with the
primes of the range in ascending order.]])
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the window takes from the system at run time (window/system_resources.h), beside the
# libraries that dpkg-shlibdeps finds.
set(PRIMES_RUNTIME_PACKAGES fonts-dejavu-core fonts-hosny-amiri qt6-translations-l10n)
list(JOIN PRIMES_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)  # Qt's Wayland platform, for sessions without X

include(CPack)
# CPack gives the three members of the .deb the modes that the umask gives the files it writes:
# the package target runs it under Debian's umask (as dpkg-buildpackage does), so that a build
# under another umask gives the same package. The launcher is put before each custom command in
# the shell line that runs it, in every folder that sets no launcher of its own (window/ sets
# one for the resource compiler): the package target is the root folder's.
set_property(DIRECTORY PROPERTY RULE_LAUNCH_CUSTOM "umask 022 &&")

# What the package's own tests look for (tests/package.cmake).
execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE PRIMES_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(PRIMES_DEB_FILE ${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_${PRIMES_DEB_ARCHITECTURE}.deb)
