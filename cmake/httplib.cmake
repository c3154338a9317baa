# cpp-httplib as the target ks_httplib, for everything that speaks HTTP.
#
# Its settings are macros that its classes and functions are compiled with, so every file of
# a program must see the same ones: a program that linked files compiled with different ones
# would hold two differing copies of the same inline functions, and the linker keeps either.
# They are set here, once, for every user: the local service's (requests of up to 500 000
# characters from the from-file actions, beyond the library's 8 KB limit on the request line;
# a listen queue for a thousand clients at once), which the test and benchmark servers share.
# (On Windows the local service alone also waits with poll(), tools/devserver/CMakeLists.txt:
# no program built there links the service with another user of the library.)
#
# On Linux the library is compiled once per tree, from its own split form (split.py, beside
# the header, makes httplib.h of its declarations and httplib.cc of the rest): compiled from
# the header alone it cost each file that includes it three to six seconds, a sixth of the
# AddressSanitizer tree's compilation. The cross builds keep the header-only form: there few
# files include it (the module's transport, the local service, the tests' servers), and a
# compiled library would optimise all of it, server and client alike, into every program.
set(kestrove_httplib_settings
    CPPHTTPLIB_REQUEST_URI_MAX_LENGTH=4194304
    CPPHTTPLIB_LISTEN_BACKLOG=1024)

if(WIN32)
    add_library(ks_httplib INTERFACE)
    target_include_directories(ks_httplib SYSTEM INTERFACE "${KESTROVE_HTTPLIB_DIR}")
    target_compile_definitions(ks_httplib INTERFACE ${kestrove_httplib_settings})
    target_link_libraries(ks_httplib INTERFACE Threads::Threads ws2_32 crypt32)
    return()
endif()

set(split_dir "${CMAKE_BINARY_DIR}/httplib")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${KESTROVE_HTTPLIB_DIR}/httplib.h" "${KESTROVE_HTTPLIB_DIR}/split.py")
execute_process(COMMAND "${Python3_EXECUTABLE}" "${KESTROVE_HTTPLIB_DIR}/split.py" -o "${split_dir}"
    OUTPUT_QUIET RESULT_VARIABLE split_status)
if(NOT split_status EQUAL 0 OR NOT EXISTS "${split_dir}/httplib.cc")
    message(FATAL_ERROR "could not split ${KESTROVE_HTTPLIB_DIR}/httplib.h; run scripts/setup.sh")
endif()

add_library(ks_httplib STATIC "${split_dir}/httplib.cc")
target_include_directories(ks_httplib SYSTEM PUBLIC "${split_dir}")
# The library's TLS, for https:// base URLs (the Windows build, which has no OpenSSL, speaks
# TLS through the system's client instead), and its waits with poll(): with select() it
# refuses every socket numbered 1024 or more, which a process holding that many files makes.
# Windows numbers sockets otherwise, and its select() takes any.
find_package(OpenSSL 3 REQUIRED)
target_compile_definitions(ks_httplib PUBLIC
    ${kestrove_httplib_settings} CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_USE_POLL)
target_link_libraries(ks_httplib PUBLIC Threads::Threads OpenSSL::SSL OpenSSL::Crypto)
# Not our code: its warnings are its own.
target_compile_options(ks_httplib PRIVATE -w)
