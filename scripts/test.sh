#!/usr/bin/env bash
# Runs every test: set-up when needed; the development build and its suites; the Windows
# cross build, its checks and the Wine suite; the fuzzers; the benchmarks' smoke run; the
# AddressSanitizer+UndefinedBehaviorSanitizer and ThreadSanitizer builds and their suites.
# Each build has a directory of its own (CMakePresets.json names the native ones). The run
# ends with a table of its stages, with the wall and processor time of each.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build
stages=build/test-stages.jsonl
: >"$stages"
wine_pid=
finish() {
    [[ -n $wine_pid ]] && kill -TERM "$wine_pid" 2>/dev/null
    python3 scripts/stage_clock.py table "$stages"
}
trap finish EXIT

stage() { # stage NAME COMMAND...: one row of the table
    local name=$1
    shift
    echo "== $name"
    python3 scripts/stage_clock.py run "$stages" "$name" -- "$@"
}

stage "set-up" scripts/setup.sh --wine

# Room in the compiler cache for every tree (the build sets the rest of its settings).
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
jobs=$(nproc)
export jobs
build() { cmake --preset "$1" >/dev/null && cmake --build "build/$1" -j "$jobs"; }
suites() { ctest --test-dir "build/$1" --output-on-failure -j "$jobs"; }
export -f build suites

stage "native: build" bash -c 'build native'
stage "native: tests" bash -c 'suites native'

# The real Windows module and the developer kit (the 64-bit local service, kestrove-host.exe
# and the module for the kit's local service): the cross builds and the checks of the built
# files and the archives.
stage "windows: build" scripts/build-windows.sh --e2e --tests --no-kit
stage "windows: developer kit: build" scripts/build-windows.sh --kit-only
stage "windows: checks" scripts/check-windows-module.sh build/windows
# Under Wine (its 32-bit code run by qemu-i386) every game against the native local service
# and again against kestrove-devserver.exe (under wine64), the Windows paths, files, boxes
# and trace lines, and the cross-built GoogleTest programs. Its log gives each stage's time.
# Where Wine cannot run, the suite says why in one line and skips; under CI (CI set) it
# fails instead. It keeps about one processor busy for minutes, mostly in one emulated
# process, so it runs beside the sanitizer builds; the native trees talk to ports of their
# own (CMakePresets.json), and it to the development tree's.
wine_log=build/wine-suite.log
python3 scripts/stage_clock.py run "$stages" "windows: Wine suite (beside what follows)" -- \
    scripts/wine-suite.sh --native-build build/native >"$wine_log" 2>&1 &
wine_pid=$!
echo "== windows: Wine suite started beside the rest; its output follows at the end ($wine_log)"

# Each fuzz target for a bounded time (60 s in all); any finding fails the run.
stage "fuzz" scripts/fuzz.sh 60
# The benchmarks built and each run once, briefly, so that they cannot rot; no time is
# looked at (scripts/bench.sh measures).
stage "benchmarks: smoke" scripts/bench.sh --smoke
# One build for AddressSanitizer and UndefinedBehaviorSanitizer; either finding ends the test.
stage "address+undefined: build" bash -c 'build asan'
stage "address+undefined: tests" bash -c 'suites asan'
# ThreadSanitizer for the suites where request threads, delivery and the service meet; what
# it must not report (a race inside the C++ library) is in tests/tsan-suppressions.txt.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan-suppressions.txt ${TSAN_OPTIONS:-}"
stage "thread: build" bash -c 'build tsan'
stage "thread: tests" bash -c 'suites tsan'

echo "== windows: Wine suite"
wine_status=0
wait "$wine_pid" || wine_status=$?
wine_pid=
cat "$wine_log"
exit "$wine_status"
