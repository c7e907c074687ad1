# What a missing dependency says at configure time: the Debian package that brings it, and for
# what only the tests need, the option that builds without them. Each dependency is looked for
# quietly where it is used, then checked here:
#
#   find_path(SIMDE_INCLUDE_DIR simde/x86/avx512.h)
#   primes_require(SIMDE_INCLUDE_DIR "SIMDe's headers (simde/x86/avx512.h)" libsimde-dev TESTS)
#
# primes_require(FOUND WHAT PACKAGE [TESTS]): stops the configuration unless the variable named
# FOUND is true (a find_package's NAME_FOUND, a find_program's or find_path's result). TESTS
# marks what only the tests need.
function(primes_require found what package)
    cmake_parse_arguments(PARSE_ARGV 3 arg "TESTS" "" "")
    if(${found})
        return()
    endif()
    # PACKAGE may name several, separated by spaces.
    if(package MATCHES " ")
        set(text "${what} not found: install the Debian packages ${package}")
    else()
        set(text "${what} not found: install the Debian package ${package}")
    endif()
    list(APPEND text " (apt-get install ${package})")
    if(arg_TESTS)
        list(APPEND text ", or configure with -DPRIMES_BUILD_TESTS=OFF to build without the tests,"
                         " which alone need it")
    endif()
    string(CONCAT text ${text} ".")
    message(FATAL_ERROR "${text}")
endfunction()
