# GoogleTest for the cross build, from the sources of Debian's libgtest-dev
# (/usr/src/googletest), under the names find_package(GTest) gives natively.
set(KESTROVE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources for the cross build (Debian's libgtest-dev installs them)")
if(NOT EXISTS "${KESTROVE_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources not found in ${KESTROVE_GOOGLETEST_SOURCE}; "
                        "run scripts/setup.sh")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${KESTROVE_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
    endif()
endforeach()
# Compiled as the suites' own code is (tests/CMakeLists.txt): light at run time and heavy to
# optimise, -Og compiles it in about half the time.
foreach(library gtest gtest_main)
    target_compile_options(${library} PRIVATE -Og)
endforeach()
