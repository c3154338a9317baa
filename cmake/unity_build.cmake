# Unity builds. A file's own code is small beside what it instantiates from the headers it
# includes (cpp-httplib, nlohmann JSON, GoogleTest, the standard containers), and the
# precompiled headers spare only their parsing: each object file still instantiates and
# compiles that code again. Compiling a target's files in batches, each batch as one file,
# does it once per batch. Names local to a file (anonymous namespaces, static functions)
# must therefore be unique within their target; a file that must stay alone says so with the
# source property SKIP_UNITY_BUILD_INCLUSION.
# KESTROVE_UNITY=OFF compiles every file alone (to check that each holds its own includes).
option(KESTROVE_UNITY "Compile each target's files in batches, each batch as one file" ON)

function(kestrove_use_unity_builds)
    if(NOT KESTROVE_UNITY)
        return()
    endif()
    kestrove_targets_below("${CMAKE_SOURCE_DIR}" targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
            # GCC takes a file included by the batch for a header, and a class of it with a
            # member of a type local to the file for one that headers would repeat.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${target} PRIVATE
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
            endif()
        endif()
    endforeach()
endfunction()
