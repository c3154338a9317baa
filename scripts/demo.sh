#!/usr/bin/env bash
# The demo: installs what is missing, builds, starts kestrove-devserver with the
# demo seed on a fixed loopback port, plays examples/demo.game with kestrove-host
# through the module built for that port, prints its readable transcript and
# stops the server.
#   scripts/demo.sh [-j N] [--build DIR]
#     -j N         compile N files at once (default: the number of processors)
#     --build DIR  the build tree (default build/native; the tests use it too)
# The port is the build's KESTROVE_TEST_PORT (28650 unless configured).
set -uo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/demo.sh [-j N] [--build DIR]" >&2
    exit 2
}

build=build/native
jobs=$(nproc)
while [[ $# -gt 0 ]]; do
    case $1 in
    --build)
        [[ $# -ge 2 ]] || usage
        build=$2
        shift 2
        ;;
    -j)
        [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage
        jobs=$2
        shift 2
        ;;
    -j[1-9]*)
        [[ ${1#-j} =~ ^[0-9]+$ ]] || usage
        jobs=${1#-j}
        shift
        ;;
    *) usage ;;
    esac
done

work=$(mktemp -d)
server_pid=
cleanup() {
    if [[ -n $server_pid ]]; then
        kill -TERM "$server_pid" 2>/dev/null
        wait "$server_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {  # fail MESSAGE [LOG]
    echo "demo: $1" >&2
    [[ -n ${2:-} && -s $2 ]] && tail -n 40 "$2" >&2
    exit 1
}

echo "demo: checking the packages this project needs"
scripts/setup.sh >"$work/setup.log" 2>&1 || fail "setup failed" "$work/setup.log"

echo "demo: building in $build with $jobs jobs (the first build takes a minute or two)"
# The development settings the tests use too (CMakePresets.json): unoptimised code, which a
# demo does not need faster and which compiles several times faster.
cmake --preset native -B "$build" >"$work/configure.log" 2>&1 ||
    fail "configuring failed" "$work/configure.log"
# The build's own progress lines ("[ 42%] Building CXX object ...") show that it
# moves; the whole output stays in the log for a failure.
cmake --build "$build" --target KestroveGameAPI_e2e kestrove-host kestrove-devserver \
    -j "$jobs" 2>&1 | tee "$work/build.log" | grep --line-buffered '^\[' | sed -u 's/^/  /'
[[ ${PIPESTATUS[0]} -eq 0 ]] || fail "the build failed" "$work/build.log"

root=$PWD
build=$(cd "$build" && pwd)
port=$(sed -n 's/^KESTROVE_TEST_PORT:STRING=//p' "$build/CMakeCache.txt")
module=$build/e2e-module/KestroveGameAPI.mfx
host=$build/tools/host/kestrove-host
devserver=$build/tools/devserver/kestrove-devserver
base_url=http://127.0.0.1:$port

# Something already listening there would answer in the service's place.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    fail "port $port on 127.0.0.1 is taken (are the tests running?). Stop what uses it, or
      configure another one: cmake -B $build -DKESTROVE_TEST_PORT=PORT"
fi

"$devserver" --memory --seed tools/devserver/seed-demo.json --host 127.0.0.1 --port "$port" \
    --base-url "$base_url" >"$work/devserver.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/devserver.log" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        server_pid=
        fail "kestrove-devserver could not start on 127.0.0.1:$port (is the port taken?)" \
            "$work/devserver.log"
    fi
    sleep 0.1
done
grep -q 'listening on' "$work/devserver.log" ||
    fail "kestrove-devserver did not come up on 127.0.0.1:$port within 10 seconds" \
        "$work/devserver.log"
echo "demo: kestrove-devserver is listening on $base_url"
echo

# The game runs in a folder of its own, as a freshly unpacked game does. The
# transcript shows in words, with the names of conditions and expressions from
# the module's definition document; the raw JSON Lines go to a file beside it.
mkdir -p "$work/game"
transcript=$build/demo-transcript.jsonl
(cd "$work/game" && "$host" --module "$module" --format readable --transcript "$transcript" \
    "$root/examples/demo.game") 2>"$work/host.log"
status=$?
echo

answers=$(grep -c '"expr": 2,' "$transcript")
successes=$(grep -c '"expr": 2, "args": \[\], "value": "true"' "$transcript")
if [[ $status -ne 0 ]]; then
    fail "kestrove-host stopped with status $status" "$work/host.log"
fi
if cmp -s "$transcript" examples/demo.expected; then
    echo "demo: the transcript equals examples/demo.expected (raw lines in $transcript)"
else
    echo "demo: the transcript differs from examples/demo.expected (raw lines in $transcript):"
    diff examples/demo.expected "$transcript" | head -n 20
fi
if [[ $answers -gt 0 && $answers -eq $successes ]]; then
    echo "demo: all $answers answers succeeded"
else
    fail "$successes of $answers answers succeeded"
fi
