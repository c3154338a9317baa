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
# Stages running in the background (beside), by name: their process and their log. Each runs
# in a process group of its own, whose number is its process's: a run that ends early stops the
# whole stage (a Wine suite left running would hold the next run's port).
declare -A beside_pid beside_log
finish() {
    local pid
    for pid in "${beside_pid[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null
    done
    python3 scripts/stage_clock.py table "$stages"
}
trap finish EXIT

stage() { # stage NAME COMMAND...: one row of the table
    local name=$1
    shift
    echo "== $name"
    python3 scripts/stage_clock.py run "$stages" "$name" -- "$@"
}
# beside NAME COMMAND...: a stage that runs while the next ones do, for stages that leave a
# processor idle (tests waiting on sockets, a single fuzzing or emulated process). Its output
# goes to build/NAME.log and is shown when it is awaited.
beside() {
    local name=$1
    shift
    local log
    log="build/$(tr -cs 'a-zA-Z0-9' '-' <<<"${name%% (*}" | sed 's/-$//').log"
    echo "== $name: started beside what follows ($log)"
    setsid python3 scripts/stage_clock.py run "$stages" "$name" -- "$@" >"$log" 2>&1 &
    beside_pid[$name]=$!
    beside_log[$name]=$log
}
# await NAME: waits for a stage started beside, shows its output, and fails as it did.
await() {
    local name=$1 status=0
    wait "${beside_pid[$name]}" || status=$?
    unset "beside_pid[$name]"
    echo "== $name (it ran beside other stages)"
    cat "${beside_log[$name]}"
    return "$status"
}

stage "set-up" scripts/setup.sh --wine
# Once per run: the scripts that follow would each check the packages again.
export KESTROVE_SETUP_DONE=1

# Room in the compiler cache for every tree (the build sets the rest of its settings).
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
jobs=$(nproc)
# Each tree is a preset of CMakePresets.json: configured, built and tested as it says.
export jobs
build="cmake --preset \$0 >/dev/null && cmake --build --preset \$0 -j $jobs"
suites="ctest --preset \$0 -j $jobs"

stage "native: build" bash -c "$build" native
# The suites spend much of their time waiting on sockets and timers: the cross builds use
# what they leave of the processors.
beside "native: tests (beside the Windows builds)" bash -c "$suites" native

# The real Windows module and the developer kit (the 64-bit local service, kestrove-host.exe
# and the module for the kit's local service): the cross builds and the checks of the built
# files and the archives.
stage "windows: build" scripts/build-windows.sh --e2e --tests --no-kit
stage "windows: developer kit: build" scripts/build-windows.sh --kit-only
# The Wine suite talks to the development tree's port, as the native suites do.
await "native: tests (beside the Windows builds)"
stage "windows: checks" scripts/check-windows-module.sh build/windows
# Under Wine (its 32-bit code run by qemu-i386) every game against the native local service
# and again against kestrove-devserver.exe (under wine64), the Windows paths, files, boxes
# and trace lines, and the cross-built GoogleTest programs. Its log gives each stage's time.
# Where Wine cannot run, the suite says why in one line and skips; under CI (CI set) it
# fails instead. It keeps about one processor busy for minutes, mostly in one emulated
# process, so it runs beside the sanitizer builds; the native trees talk to ports of their
# own (CMakePresets.json), and it to the development tree's.
beside "windows: Wine suite" scripts/wine-suite.sh

# Each fuzz target for a bounded time (60 s in all, one process at a time); any finding
# fails the run.
beside "fuzz (beside the builds that follow)" scripts/fuzz.sh 60
# The benchmarks (built with the development tree) each run once, briefly, so that they cannot
# rot; no time is looked at (scripts/bench.sh measures). They use little of a processor, and their
# service has a port of its own.
beside "benchmarks: smoke (beside the AddressSanitizer build)" scripts/bench.sh --smoke
# One build for AddressSanitizer and UndefinedBehaviorSanitizer; either finding ends the test.
stage "address+undefined: build" bash -c "$build" asan
await "benchmarks: smoke (beside the AddressSanitizer build)"
await "fuzz (beside the builds that follow)"
# ThreadSanitizer for the suites where request threads, delivery and the service meet; what
# it must not report (a race inside the C++ library) is in tests/tsan-suppressions.txt.
# Its build uses what the AddressSanitizer suites leave of the processors. Its suites wait for
# theirs: both trees' thousand-request load tests at once starve each other into timeouts.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan-suppressions.txt ${TSAN_OPTIONS:-}"
beside "address+undefined: tests (beside the ThreadSanitizer build)" bash -c "$suites" asan
stage "thread: build" bash -c "$build" tsan
await "address+undefined: tests (beside the ThreadSanitizer build)"
stage "thread: tests" bash -c "$suites" tsan

await "windows: Wine suite"
