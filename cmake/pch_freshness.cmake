# Precompiled headers that follow the headers they were made from (cmake/pch/pch_inputs.py says
# why: a package upgrade gives system headers an older time, which no build tool notices).
#
# kestrove_keep_precompiled_headers_fresh(HOLDER...): each HOLDER is a target that compiles
# precompiled headers for others to reuse. Its compilations record what they read, and a check
# before every build makes them again when any of it changed, the compiler included. They do not
# go through the compiler cache: a cached precompiled header made from the same content at
# another time holds the old times, and clang would refuse it just the same.
function(kestrove_keep_precompiled_headers_fresh)
    set(directory "${CMAKE_BINARY_DIR}/pch-inputs")
    set(stamp "${directory}/stamp.h")
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch/pch_inputs.py")
    if(NOT EXISTS "${stamp}")
        file(WRITE "${stamp}" "// Rewritten when the precompiled headers must be made again\n")
    endif()
    set(records "")
    foreach(holder ${ARGN})
        set(record "${directory}/${holder}.inputs")
        get_target_property(holder_binary_dir ${holder} BINARY_DIR)
        list(APPEND records "${record}=${holder_binary_dir}/CMakeFiles/${holder}.dir")
        target_precompile_headers(${holder} PRIVATE "${stamp}")
        set_target_properties(${holder} PROPERTIES
            CXX_COMPILER_LAUNCHER "${Python3_EXECUTABLE};${script};record;${record};--")
    endforeach()
    add_custom_target(ks_pch_inputs
        COMMAND "${Python3_EXECUTABLE}" "${script}" check "${stamp}" ${records}
        BYPRODUCTS "${stamp}"
        COMMENT "Checking what the precompiled headers were made from"
        VERBATIM)
    foreach(holder ${ARGN})
        add_dependencies(${holder} ks_pch_inputs)
    endforeach()
endfunction()
