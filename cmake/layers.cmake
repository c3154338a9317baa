# The layers point down (platform <- sdk <- extension <- services), and the linker holds them
# to it: for each library of a layer, the build links a shared object of every object file of
# that library and only the libraries it declares, with no symbol left undefined. A call
# into a layer above, or into any library not declared, then fails the build, not only a
# review. (tests/layering checks the include lines beside it.)
# Sanitizer and fuzzing trees leave it to the plain one: their runtimes belong to the
# program, so a shared object linked alone has their symbols undefined.
function(kestrove_layer library)
    if(WIN32 OR KESTROVE_SANITIZE OR KESTROVE_FUZZ)
        return()
    endif()
    set(check ${library}_links_alone)
    add_library(${check} SHARED "${CMAKE_SOURCE_DIR}/cmake/layers/links_alone.cpp")
    target_link_libraries(${check} PRIVATE ${library})
    target_link_options(${check} PRIVATE "LINKER:--no-undefined" "LINKER:--whole-archive"
        "$<TARGET_FILE:${library}>" "LINKER:--no-whole-archive")
    set_target_properties(${check} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/layers"
        DISABLE_PRECOMPILE_HEADERS ON)
endfunction()
