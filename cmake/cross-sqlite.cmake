# SQLite for the cross build of kestrove-devserver, under the name find_package(SQLite3)
# gives natively. Debian ships no SQLite for mingw, so the sources of its sqlite3 package
# (scripts/setup.sh fetches them) are made into the amalgamation with the build machine's
# own compiler and tclsh, as SQLite's makefile does it, and that one file is compiled with
# the cross compiler.
set(KESTROVE_SQLITE_SOURCE "${CMAKE_SOURCE_DIR}/.deps/sqlite3" CACHE PATH
    "SQLite's sources for the cross build (scripts/setup.sh fetches Debian's)")
if(NOT EXISTS "${KESTROVE_SQLITE_SOURCE}/main.mk")
    message(FATAL_ERROR "SQLite's sources not found in ${KESTROVE_SQLITE_SOURCE}; "
                        "run scripts/setup.sh")
endif()
find_program(KESTROVE_TCLSH NAMES tclsh8.6 tclsh REQUIRED)
find_program(KESTROVE_BUILD_CC NAMES gcc cc REQUIRED)

set(amalgamation "${CMAKE_BINARY_DIR}/sqlite-amalgamation")
file(MAKE_DIRECTORY "${amalgamation}")
add_custom_command(
    OUTPUT "${amalgamation}/sqlite3.c" "${amalgamation}/sqlite3.h"
    COMMAND make --no-print-directory -f "${KESTROVE_SQLITE_SOURCE}/main.mk"
            "TOP=${KESTROVE_SQLITE_SOURCE}" "BCC=${KESTROVE_BUILD_CC}"
            "TCLSH_CMD=${KESTROVE_TCLSH}" NAWK=awk sqlite3.c >amalgamation.log
    WORKING_DIRECTORY "${amalgamation}"
    DEPENDS "${KESTROVE_SQLITE_SOURCE}/main.mk" "${KESTROVE_SQLITE_SOURCE}/VERSION"
    COMMENT "Making SQLite's amalgamation from Debian's sources")

add_library(ks_sqlite3 STATIC "${amalgamation}/sqlite3.c")
target_include_directories(ks_sqlite3 SYSTEM PUBLIC "${amalgamation}")
# The service opens its store from many threads (SQLITE_OPEN_FULLMUTEX) and loads no
# extensions. SQLite's own code is not held to this project's warnings.
target_compile_definitions(ks_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(ks_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS ks_sqlite3)
