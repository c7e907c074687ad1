# The desktop entry and metainfo pass their validators, and the Debian package that CPack builds
# (cmake/packaging.cmake) holds what it should and runs once unpacked. The package is built into
# BUILD/package and unpacked into BUILD/package/unpacked; nothing is installed into the system.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)

set(data ${PROJECT_SOURCE_DIR}/data)
add_test(NAME Desktop.EntryValidates
    COMMAND ${DESKTOP_FILE_VALIDATE} ${data}/${PRIMES_APP_ID}.desktop)
# It fails only on errors; a warning is as good as one here.
set_tests_properties(Desktop.EntryValidates PROPERTIES FAIL_REGULAR_EXPRESSION "warning:")
add_test(NAME Desktop.MetainfoValidates
    COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${data}/${PRIMES_APP_ID}.metainfo.xml)

set(package_dir ${CMAKE_BINARY_DIR}/package)
set(deb ${package_dir}/${PRIMES_DEB_FILE})
set(unpacked ${package_dir}/unpacked)
set(checks bash ${CMAKE_CURRENT_SOURCE_DIR}/package_checks.sh)

add_test(NAME Package.Builds
    COMMAND ${checks} build ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}/CPackConfig.cmake
            ${package_dir} ${deb})
add_test(NAME Package.ControlFields
    COMMAND ${checks} control ${deb} ${PROJECT_VERSION} ${PRIMES_DEB_ARCHITECTURE})
add_test(NAME Package.Files COMMAND ${checks} files ${deb} ${PRIMES_APP_ID} ${PRIMES_ICON_SIZES})
add_test(NAME Package.Unpacks COMMAND ${checks} unpack ${deb} ${unpacked})
set_tests_properties(Package.Builds PROPERTIES FIXTURES_SETUP primes_deb)
set_tests_properties(Package.ControlFields Package.Files Package.Unpacks
    PROPERTIES FIXTURES_REQUIRED primes_deb)
set_tests_properties(Package.Unpacks PROPERTIES FIXTURES_SETUP primes_unpacked)

# The unpacked tree as a software centre reads it: the metainfo, and the desktop entry it names.
add_test(NAME Package.UnpackedTreeValidates
    COMMAND ${APPSTREAMCLI} validate-tree --no-net --pedantic ${unpacked})
add_test(NAME Package.ChangelogNamesTheVersion
    COMMAND ${checks} changelog ${unpacked} ${PROJECT_VERSION})
add_test(NAME Package.UnpackedProgramStartsOffscreen COMMAND ${checks} offscreen ${unpacked})
# The unpacked program under the private Xvfb: the X11 test that opens the program, checks its
# window and closes it, given the unpacked binary instead of the one built here. The output must
# show that it started that binary and that the test passed.
add_test(NAME Package.UnpackedProgramWindowHintsAndClosing
    COMMAND window_x11_tests --gtest_filter=X11Window.ProgramWindowHintsAndClosing)
set(ran_unpacked "program: [^\n]*/package/unpacked/usr/bin/primes\n.*\\[  PASSED  \\] 1 test\\.")
set_tests_properties(Package.UnpackedProgramWindowHintsAndClosing PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;PRIMES_PROGRAM=${unpacked}/usr/bin/primes"
    RESOURCE_LOCK xvfb
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    PASS_REGULAR_EXPRESSION "${ran_unpacked}"
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
set_tests_properties(Package.UnpackedTreeValidates Package.ChangelogNamesTheVersion
    Package.UnpackedProgramStartsOffscreen Package.UnpackedProgramWindowHintsAndClosing
    PROPERTIES FIXTURES_REQUIRED primes_unpacked)
