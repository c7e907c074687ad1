# The desktop entry and metainfo pass their validators, and the Debian package that CPack builds
# (cmake/packaging.cmake) holds what it should, passes Debian's checks and runs once unpacked.
# The package is built into BUILD/package and unpacked into BUILD/package/unpacked; nothing is
# installed into the system.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
primes_require(DESKTOP_FILE_VALIDATE desktop-file-validate desktop-file-utils TESTS)
find_program(APPSTREAMCLI appstreamcli)
primes_require(APPSTREAMCLI appstreamcli appstream TESTS)

set(data ${PROJECT_SOURCE_DIR}/data)
set(metainfo ${data}/${PRIMES_APP_ID}.metainfo.xml)
add_test(NAME Desktop.EntryValidates
    COMMAND ${DESKTOP_FILE_VALIDATE} ${data}/${PRIMES_APP_ID}.desktop)
# It fails only on errors; a warning is as good as one here.
set_tests_properties(Desktop.EntryValidates PROPERTIES FAIL_REGULAR_EXPRESSION "warning:")
add_test(NAME Desktop.MetainfoValidates
    COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${metainfo})

# A sanitizer build lacks Debian's flags (cmake/debian_flags.cmake), and its package target
# refuses it: the package is checked in the other builds.
if(PRIMES_SANITIZE)
    return()
endif()

# What the package's checks run, beside CPack: Debian's package tools, lintian, hardening-check
# (devscripts) and python3-debian.
foreach(tool IN ITEMS dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev dpkg-buildflags:dpkg-dev file:file
                      lintian:lintian hardening-check:devscripts)
    string(REPLACE ":" ";" tool ${tool})
    list(GET tool 0 name)
    list(GET tool 1 package)
    string(TOUPPER "PRIMES_${name}" variable)
    string(REPLACE "-" "_" variable ${variable})
    find_program(${variable} ${name})
    primes_require(${variable} ${name} ${package} TESTS)
endforeach()
execute_process(COMMAND /usr/bin/python3 -c "import debian.copyright"
    RESULT_VARIABLE no_python_debian OUTPUT_QUIET ERROR_QUIET)
if(no_python_debian)
    set(python_debian FALSE)
else()
    set(python_debian TRUE)
endif()
primes_require(python_debian "python3-debian (for /usr/bin/python3)" python3-debian TESTS)

set(package_dir ${CMAKE_BINARY_DIR}/package)
set(deb ${package_dir}/${PRIMES_DEB_FILE})
set(unpacked ${package_dir}/unpacked)
set(checks bash ${CMAKE_CURRENT_SOURCE_DIR}/package_checks.sh)
set(cpack_config ${CMAKE_BINARY_DIR}/CPackConfig.cmake)

add_test(NAME Package.Builds
    COMMAND ${checks} build ${CMAKE_CPACK_COMMAND} ${cpack_config} ${package_dir} ${deb})
add_test(NAME Package.RefusesWithoutItsTools
    COMMAND ${checks} refuses ${CMAKE_CPACK_COMMAND} ${cpack_config} ${package_dir})
add_test(NAME Package.ControlFields
    COMMAND ${checks} control ${deb} ${PRIMES_COMMAND} ${PROJECT_VERSION}
            ${PRIMES_DEB_ARCHITECTURE})
add_test(NAME Package.Lintian COMMAND ${checks} lintian ${deb})
add_test(NAME Package.Files
    COMMAND ${checks} files ${deb} ${PRIMES_COMMAND} ${PRIMES_APP_ID} ${PRIMES_ICON_SIZES})
add_test(NAME Package.Unpacks COMMAND ${checks} unpack ${deb} ${unpacked} ${PRIMES_COMMAND})
# Two copies of the sources built apart, in other folders and at other times, give the same
# package: two builds of the program of their own.
add_test(NAME Package.SameFromTheSameSources
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_reproducible.sh ${package_dir}/reproducible
            ${PRIMES_DEB_FILE})
set_tests_properties(Package.SameFromTheSameSources PROPERTIES TIMEOUT 1800)
set_tests_properties(Package.Builds PROPERTIES FIXTURES_SETUP primes_deb)
set_tests_properties(Package.ControlFields Package.Lintian Package.Files Package.Unpacks
    PROPERTIES FIXTURES_REQUIRED primes_deb)
set_tests_properties(Package.Unpacks PROPERTIES FIXTURES_SETUP primes_unpacked)

# The unpacked tree as a software centre reads it: the metainfo, and the desktop entry it names.
add_test(NAME Package.UnpackedTreeValidates
    COMMAND ${APPSTREAMCLI} validate-tree --no-net --pedantic ${unpacked})
add_test(NAME Package.ProgramHardened
    COMMAND ${checks} hardening ${unpacked} ${PRIMES_COMMAND} $<TARGET_FILE:primes>)
add_test(NAME Package.ProgramEmbedsNoFontOrTranslation
    COMMAND ${checks} nothing_embedded ${unpacked} ${PRIMES_COMMAND})
add_test(NAME Package.CopyrightMachineReadable
    COMMAND ${checks} copyright ${unpacked} ${PRIMES_COMMAND} ${metainfo})
add_test(NAME Package.ChangelogNamesTheVersion
    COMMAND ${checks} changelog ${unpacked} ${PRIMES_COMMAND} ${PROJECT_VERSION})
add_test(NAME Package.UnpackedProgramStartsOffscreen
    COMMAND ${checks} offscreen ${unpacked} ${PRIMES_COMMAND}
            ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
# The unpacked program under the private Xvfb: the X11 test that opens the program, checks its
# window and closes it, given the unpacked binary instead of the one built here. The output must
# show that it started that binary and that the test passed.
set(unpacked_program ${unpacked}/usr/bin/${PRIMES_COMMAND})
add_test(NAME Package.UnpackedProgramWindowHintsAndClosing
    COMMAND window_x11_tests --gtest_filter=X11Window.ProgramWindowHintsAndClosing)
set(ran_unpacked
    "program: [^\n]*/package/unpacked/usr/bin/${PRIMES_COMMAND}\n.*\\[  PASSED  \\] 1 test\\.")
set_tests_properties(Package.UnpackedProgramWindowHintsAndClosing PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;PRIMES_PROGRAM=${unpacked_program}"
    RESOURCE_LOCK xvfb
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    PASS_REGULAR_EXPRESSION "${ran_unpacked}"
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
set_tests_properties(Package.UnpackedTreeValidates Package.ProgramHardened
    Package.ProgramEmbedsNoFontOrTranslation Package.CopyrightMachineReadable
    Package.ChangelogNamesTheVersion Package.UnpackedProgramStartsOffscreen
    Package.UnpackedProgramWindowHintsAndClosing
    PROPERTIES FIXTURES_REQUIRED primes_unpacked)
