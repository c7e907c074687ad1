# Read by cpack before it makes the Debian package (CPACK_PROJECT_CONFIG_FILE, set in
# cmake/packaging.cmake): it stops with the reason, instead of writing a package that lacks its
# dependencies or Debian's hardening. Without dpkg-shlibdeps or file, CPack would write a package
# with no Depends line at all and report success.
set(tools
    "dpkg-shlibdeps:dpkg-dev:reads the libraries that the program needs, for Depends"
    "file:file:tells CPack which files are programs"
    "dpkg-buildflags:dpkg-dev:gives Debian's compiler and linker flags")
foreach(entry IN LISTS tools)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 tool)
    list(GET entry 1 package)
    list(GET entry 2 purpose)
    # Where the tools look for one another: on PATH alone.
    find_program(tool_path ${tool} NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT tool_path)
        message(FATAL_ERROR "cannot build the Debian package: ${tool} not found (it ${purpose}). "
                            "Install the Debian package ${package} (apt-get install ${package}).")
    endif()
    unset(tool_path)
endforeach()

if(NOT CPACK_PRIMES_DEBIAN_FLAGS_MISSING STREQUAL "")
    message(FATAL_ERROR "cannot build the Debian package: the program in this build lacks "
                        "Debian's hardening flags, because ${CPACK_PRIMES_DEBIAN_FLAGS_MISSING}. "
                        "Package a Release build configured with dpkg-dev installed, such as "
                        "the one that ./run makes: with dpkg-dev installed, configure this "
                        "build again and rebuild it.")
endif()

# CPack gives each file of the package, and the archives that hold them, the time in
# SOURCE_DATE_EPOCH when it is set, and otherwise the files' own times: the sources' date
# (cmake/source_date.cmake), unless whoever runs cpack sets one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT CPACK_PRIMES_SOURCE_DATE_EPOCH STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_PRIMES_SOURCE_DATE_EPOCH})
endif()
