# Debian's compiler and linker flags, as dpkg-buildflags (dpkg-dev) gives them with every
# hardening feature asked for (DEB_BUILD_MAINT_OPTIONS=hardening=+all): the stack protector,
# FORTIFY, RELRO with BIND_NOW, PIE, and the prefix map that keeps this folder's path out of the
# binary. The flags come first on the command line, so that the build type's optimisation still
# decides (-O3 in Release, -O2 in RelWithDebInfo and in a build of no type). Through
# dpkg-buildflags' own way for a maintainer to add flags (DEB_*_MAINT_APPEND), three more, which
# Debian 12's hardening=+all lacks:
#
# - FORTIFY at level 3 instead of Debian 12's 2 (glibc 2.34 and GCC 12 have it): level 2 checks
#   a call only when the size of its destination is known at compile time, and none of the
#   program's memcpy, memmove and memset calls has one (hardening-check finds only unprotected
#   calls); level 3 also checks those whose destination's size is known at run time.
# - -fstack-clash-protection: a frame larger than a page, or of a size known only at run time,
#   is probed page by page as it grows, so that it cannot jump over the guard page into other
#   memory. No function of the program has such a frame today (hardening-check then says
#   "unknown": it recognises the flag only by the probes), so it guards what comes.
# - -fcf-protection: the program's code marked for the processor's control-flow checks (an
#   endbr64 where an indirect call or jump may land, which the kernels' loops never are: their
#   instructions are the same with it, bar the padding between functions) and for shadow
#   stacks. The linker marks a program so only when every object in it is marked, and three of
#   Debian 12's C start files (Scrt1.o, crti.o and crtn.o of glibc, built without it) are not,
#   so the linker is told to mark the program (-z ibt -z shstk). Debian 12's glibc enables
#   neither check, whatever the marking says, and Linux has no indirect-branch tracking for
#   programs, so the marking changes nothing there; it says what the program's own code is.
#
# Only a build that may be packaged takes them: the sanitizer and fuzz builds carry their own
# instrumentation, and a Debug build would lose its -O0 to Debian's -O2 (FORTIFY needs an
# optimised build). The Debian package is made only of a build that took them
# (cmake/package_preflight.cmake), so PRIMES_DEBIAN_FLAGS_MISSING says why one did not.
option(PRIMES_DEBIAN_FLAGS "Build with Debian's flags (dpkg-buildflags, hardening=+all)" ON)

set(PRIMES_DEBIAN_FLAGS_MISSING "")
if(NOT PRIMES_DEBIAN_FLAGS)
    set(PRIMES_DEBIAN_FLAGS_MISSING "it was configured with -DPRIMES_DEBIAN_FLAGS=OFF")
elseif(PRIMES_SANITIZE OR PRIMES_BUILD_FUZZERS)
    set(PRIMES_DEBIAN_FLAGS_MISSING "it is a sanitizer or fuzz build")
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(PRIMES_DEBIAN_FLAGS_MISSING "it is a Debug build")
else()
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        set(PRIMES_DEBIAN_FLAGS_MISSING
            "dpkg-buildflags (Debian package dpkg-dev) was not found when it was configured")
        message(WARNING "dpkg-buildflags not found (Debian package dpkg-dev): building without "
                        "Debian's hardening flags, and the package target will refuse this build")
    else()
        foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
            # Run in the source folder: the prefix map that it gives is the working folder's.
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                        "DEB_CPPFLAGS_MAINT_APPEND=-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3"
                        "DEB_CXXFLAGS_MAINT_APPEND=-fstack-clash-protection -fcf-protection"
                        "DEB_LDFLAGS_MAINT_APPEND=-Wl,-z,ibt -Wl,-z,shstk"
                        ${DPKG_BUILDFLAGS} --get ${kind}
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
        # Debian's -g puts the source and build folders' paths into the debugging information,
        # and through it into the build id that the stripped program keeps: the build folder is
        # mapped too, so that two builds of the same sources give the same program wherever
        # each lies (moc's output names its headers through the include root, not by a path
        # from the build folder to the sources: window/CMakeLists.txt).
        string(PREPEND CMAKE_CXX_FLAGS "${debian_CPPFLAGS} ${debian_CXXFLAGS} "
                                       "-ffile-prefix-map=${CMAKE_BINARY_DIR}=. ")
        foreach(kind IN ITEMS EXE SHARED MODULE)
            string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${debian_LDFLAGS} ")
        endforeach()
        message(STATUS "Debian's flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${debian_LDFLAGS}")
    endif()
endif()
