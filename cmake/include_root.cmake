# primes_add_include_root(TARGET SCOPE NAME [FOLDER])
#
# Gives TARGET (with SCOPE: PUBLIC, PRIVATE or INTERFACE) an include root that holds one folder,
# NAME, a link to FOLDER (the current source folder by default), so that its files are included
# as "NAME/file.h" and nothing else of the tree can be reached through it. Each part of the
# project sees the parts it links and its own folder, never the whole source tree.
function(primes_add_include_root target scope name)
    set(folder ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARGC GREATER 3)
        set(folder ${ARGV3})
    endif()
    set(root ${CMAKE_CURRENT_BINARY_DIR}/include_root_${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
endfunction()
