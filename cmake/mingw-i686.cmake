# Cross build of the real 32-bit Windows module with Debian's mingw-w64 (posix threads).
set(KESTROVE_MINGW_PROCESSOR i686)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
# The cross-built test programs run under 32-bit Wine, whose 32-bit code qemu-i386 runs.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-program.sh")
