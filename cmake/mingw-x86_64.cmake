# Cross build of the 64-bit Windows programs (kestrove-devserver.exe) with Debian's
# mingw-w64 (posix threads): a developer's machine runs them natively, and so does wine64.
set(KESTROVE_MINGW_PROCESSOR x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
