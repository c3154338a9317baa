# Precompiled headers. Nearly every file of the tree includes the same heavy headers
# (GoogleTest, nlohmann JSON, the standard library's containers and threads); each build tree
# compiles them once, in a small target of its own, and every other target reuses that.
# On Linux libraries and programs differ in how their code is made position-independent, and
# a precompiled header must be used with the flags it was made with, so each kind of target
# has its own (Windows code is not position-independent: there one serves both); only tests
# see GoogleTest's.
# KESTROVE_PCH=OFF compiles every file with its own includes alone (what they must hold anyway).
option(KESTROVE_PCH "Precompile the heavy headers most files include, once per build tree" ON)
include("${CMAKE_CURRENT_LIST_DIR}/pch_freshness.cmake")

set(kestrove_pch_standard
    <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <mutex> <optional> <stdexcept> <string>
    <string_view> <thread> <utility> <vector>)

# kestrove_pch_holder(NAME KIND HEADERS... [LIBS ...]): the target that compiles HEADERS,
# a static library (KIND library) or a program (KIND program).
function(kestrove_pch_holder name kind)
    cmake_parse_arguments(PARSE_ARGV 2 holder "" "" "LIBS")
    if(kind STREQUAL "library")
        add_library(${name} STATIC "${CMAKE_SOURCE_DIR}/cmake/pch/anchor.cpp")
    else()
        add_executable(${name} "${CMAKE_SOURCE_DIR}/cmake/pch/anchor_program.cpp")
    endif()
    target_link_libraries(${name} PRIVATE ${holder_LIBS})
    target_precompile_headers(${name} PRIVATE ${holder_UNPARSED_ARGUMENTS})
endfunction()

# Gives every C++ target of the project the precompiled headers of its kind. Called once,
# after every target is defined.
function(kestrove_use_precompiled_headers)
    if(NOT KESTROVE_PCH)
        return()
    endif()
    kestrove_pch_holder(ks_pch_library library ${kestrove_pch_standard} <nlohmann/json.hpp>
        LIBS nlohmann_json::nlohmann_json)
    set(holders ks_pch_library)
    set(program_holder ks_pch_library)
    if(NOT WIN32)
        kestrove_pch_holder(ks_pch_program program ${kestrove_pch_standard} <nlohmann/json.hpp>
            LIBS nlohmann_json::nlohmann_json)
        set(program_holder ks_pch_program)
        list(APPEND holders ks_pch_program)
    endif()
    if(TARGET GTest::gtest)
        kestrove_pch_holder(ks_pch_test program ${kestrove_pch_standard} <nlohmann/json.hpp>
            <gtest/gtest.h> LIBS nlohmann_json::nlohmann_json GTest::gtest)
        list(APPEND holders ks_pch_test)
    endif()
    kestrove_keep_precompiled_headers_fresh(${holders})

    kestrove_targets_below("${CMAKE_SOURCE_DIR}" targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(sources ${target} SOURCES)
        get_target_property(without ${target} DISABLE_PRECOMPILE_HEADERS)
        if(target IN_LIST holders OR without OR NOT sources MATCHES "\\.cpp(;|$)")
            continue()
        endif()
        if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
            set(holder ks_pch_library)
        elseif(type STREQUAL "EXECUTABLE")
            get_target_property(libraries ${target} LINK_LIBRARIES)
            if(TARGET ks_pch_test AND libraries MATCHES "GTest::gtest")
                set(holder ks_pch_test)
            else()
                set(holder ${program_holder})
            endif()
        else()
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM ${holder})
    endforeach()
endfunction()
