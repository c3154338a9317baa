#!/usr/bin/env bash
# Runs every test: set-up when needed, then the plain build, the sanitizer
# builds and the cross build checks, each in its own build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The compiler cache serves every clone of the tree on this machine.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

jobs=$(nproc)
run_flavour() {
    local dir=$1
    shift
    echo "== $dir"
    cmake -S . -B "$dir" -G "Unix Makefiles" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# Debug builds throughout: the suites care about behaviour, and unoptimised code compiles fast.
debug=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1")

run_flavour build/native "${debug[@]}"
# The real Windows module: cross build, checks of the built file and the
# archive, then under Wine (its 32-bit code run by qemu-i386) every game against
# the native local service, the Windows paths, files, boxes and trace lines, and
# the cross-built GoogleTest programs. Where Wine cannot run, the suite says why
# in one line and skips; under CI (CI set) it fails instead.
echo "== build/windows"
scripts/build-windows.sh
scripts/check-windows-module.sh build/windows
scripts/wine-suite.sh --native-build build/native
# Each fuzz target for a bounded time (60 s in all); any finding fails the run.
# It runs before the sanitizer builds so that the run still ends with CTest's summary.
scripts/fuzz.sh 60
# The benchmarks built in Release and each run once, briefly, so that they cannot rot; no
# time is looked at (scripts/bench.sh measures).
echo "== build/bench"
scripts/bench.sh --smoke
# One build for AddressSanitizer and UndefinedBehaviorSanitizer; either finding ends the test.
run_flavour build/asan -DKESTROVE_SANITIZE=address,undefined "${debug[@]}"
# ThreadSanitizer for the suites where request threads, delivery and the service meet; what
# it must not report (a race inside the C++ library) is in tests/tsan-suppressions.txt.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan-suppressions.txt ${TSAN_OPTIONS:-}"
run_flavour build/tsan -DKESTROVE_SANITIZE=thread "${debug[@]}" \
    "-DKESTROVE_TEST_DIRS=extension;services;host;e2e;load"
