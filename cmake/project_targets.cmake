# Every target defined in DIRECTORY and below it, but none of a third party's (GoogleTest's
# own sources in the cross build).
function(kestrove_targets_below directory out)
    get_property(found DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${subdirectory}" NORMALIZE ours)
        if(ours)
            kestrove_targets_below("${subdirectory}" below)
            list(APPEND found ${below})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
