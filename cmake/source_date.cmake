# The time that the build gives as its own, PRIMES_SOURCE_DATE_EPOCH (in seconds since 1970, as
# SOURCE_DATE_EPOCH): the date of the sources rather than of the build or of the files' times in
# a checkout, so that the same sources give the same program and the same Debian package, byte
# for byte, whenever they are built. It is the first of:
#
#   1. SOURCE_DATE_EPOCH in the environment of the configuration, as a packager may set it;
#   2. the time of the commit checked out, when the source folder is the top of a git work tree
#      (a clone; uncommitted changes do not move it);
#   3. the date of the changelog's latest entry (data/changelog, read by dpkg-parsechangelog of
#      dpkg-dev), when the sources are not a git checkout, such as an unpacked tarball.
#
# It is empty only when none of them can be read (no git checkout and no dpkg-dev): the build
# then goes on, with the files' own times. The resource compiler stores it as the time of each
# file compiled into the program (window/CMakeLists.txt), and CPack as the time of each file of
# the package (cmake/package_preflight.cmake).
set(PRIMES_SOURCE_DATE_EPOCH "")
set(PRIMES_SOURCE_DATE_FROM "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(PRIMES_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    set(PRIMES_SOURCE_DATE_FROM "SOURCE_DATE_EPOCH of the environment")
endif()

find_package(Git QUIET)
if(PRIMES_SOURCE_DATE_EPOCH STREQUAL "" AND Git_FOUND)
    # Only a work tree whose top is this source folder: sources unpacked inside some other
    # repository take their own changelog's date, not that repository's last commit.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        RESULT_VARIABLE not_git OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
    if(NOT not_git AND top STREQUAL source_dir)
        execute_process(COMMAND ${GIT_EXECUTABLE} show --no-show-signature -s --format=%ct HEAD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE PRIMES_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        set(PRIMES_SOURCE_DATE_FROM "the commit checked out")
        # A new commit, a checkout or a reset adds a line to HEAD's log: the configuration runs
        # again and takes the new commit's time.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
                                --git-path logs/HEAD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        if(EXISTS ${head_log})
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_log})
        endif()
    endif()
endif()

find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(PRIMES_SOURCE_DATE_EPOCH STREQUAL "" AND DPKG_PARSECHANGELOG)
    set(changelog ${PROJECT_SOURCE_DIR}/data/changelog)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${changelog} -S Timestamp
        OUTPUT_VARIABLE PRIMES_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(PRIMES_SOURCE_DATE_FROM "the changelog's latest entry")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
endif()

if(PRIMES_SOURCE_DATE_EPOCH STREQUAL "")
    message(STATUS "The sources' date: none (no git checkout, and no dpkg-parsechangelog of "
                   "dpkg-dev for data/changelog); the files' own times are used")
elseif(NOT PRIMES_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The sources' date, from ${PRIMES_SOURCE_DATE_FROM}, is "
                        "'${PRIMES_SOURCE_DATE_EPOCH}', not a number of seconds since 1970")
else()
    message(STATUS "The sources' date: ${PRIMES_SOURCE_DATE_EPOCH}, from "
                   "${PRIMES_SOURCE_DATE_FROM}")
endif()
