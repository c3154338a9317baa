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

# Test code in the cross build (the test programs, their support library and GoogleTest itself)
# is light at run time and heavy to optimise (GoogleTest's, JSON's and cpp-httplib's templates):
# -Og compiles it in half to two thirds of the time. What it tests, the module's libraries, keeps
# the release flags. At -Og GCC 12 warns of what never happens: a read past a wide literal of one
# character that it follows into wmemcpy, and a std::function that std::regex copies (for
# cpp-httplib) unset.
set(kestrove_cross_test_options -Og -Wno-stringop-overread -Wno-maybe-uninitialized)
foreach(library gtest gtest_main)
    target_compile_options(${library} PRIVATE ${kestrove_cross_test_options})
endforeach()
