#!/usr/bin/env bash
# Checks the cross-built Windows files (scripts/build-windows.sh makes them):
# the module as built and as packed is a 32-bit DLL that needs only Windows'
# own libraries, exports the runtime's fifteen names (and its build information)
# undecorated, carries the shipped definition document as resource "EDIF" 102
# and the project's version in its version block; kestrove-host.exe
# runs without mingw's DLLs; the archive has the installed layout. The checker
# itself is shown faulty modules first, so that a check which passes
# everything cannot go unnoticed. The checks are scripts/windows/check_windows_build.py.
#   scripts/check-windows-module.sh [BUILD_DIR]    (default build/windows)
set -uo pipefail
cd "$(dirname "$0")/.."

# Debian's interpreter, which has Debian's python3-pefile, whatever python3
# comes first on the PATH.
exec /usr/bin/python3 scripts/windows/check_windows_build.py "${1:-build/windows}" \
    refusals module programs archive local-archive
