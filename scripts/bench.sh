#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench), runs them and prints one
# table: each figure, our time, the reference's time measured in the same run,
# their ratio and the goal. The table also goes to build/bench/results/table.md.
#   scripts/bench.sh            the measurement (about half an hour)
#   scripts/bench.sh --smoke    each benchmark once, briefly, only to prove that
#                               all of them run; no time is looked at. It uses the
#                               development tree (build/native), which builds them
#                               unoptimised, so that the test command builds no tree
#                               for them alone
# The machine is shared: measure when `uptime` shows a low load (the load
# average before and after the run is printed with the table). Times on it
# drift between processes as well as within one, so every program runs in
# BENCH_ROUNDS processes (3 unless set); each ratio is the median of the
# ratios of the rounds, with their range beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
[[ "${1:-}" == "--smoke" ]] && smoke=1
scripts/setup.sh

export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
if [[ $smoke -eq 1 ]]; then
    build=build/native
    cmake --preset native -DKESTROVE_BENCH=ON >/dev/null
else
    build=build/bench
    cmake --preset bench >/dev/null
fi
cmake --build "$build" --target kestrove-bench -j "$(nproc)"

results=$build/results
rm -rf "$results"
mkdir -p "$results"

if [[ $smoke -eq 1 ]]; then
    rounds=1
    timing=(--benchmark_min_time=0.01)
else
    rounds=${BENCH_ROUNDS:-3}
    # Repetitions of different benchmarks run in random turns, so that a spell of
    # load from elsewhere falls on ours and on the references alike.
    timing=(--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
        --benchmark_report_aggregates_only=true)
fi

# run NAME PROGRAM [FILTER]: one program (or the benchmarks of it that FILTER
# names) in a process of its own, its results in $results/NAME-ROUND.json.
run() {
    local name=$1-$round program=$2 filter=${3:-}
    local args=("${timing[@]}" "--benchmark_out=$results/$name.json" --benchmark_out_format=json)
    [[ -n $filter ]] && args+=("--benchmark_filter=$filter")
    echo "bench: $name" >&2
    if ! "$build/bench/$program" "${args[@]}" >"$results/$name.log" 2>&1; then
        cat "$results/$name.log" >&2
        echo "bench: $program failed" >&2
        exit 1
    fi
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; ++round)); do
    run md5 kestrove-bench-md5
    run initialize kestrove-bench-initialize
    run main-thread kestrove-bench-main-thread
    run answers kestrove-bench-answers
    run trace kestrove-bench-trace
    run direct kestrove-bench-direct
    run round-trip kestrove-bench-requests '^(RoundTrip|BareGet|BareGetOwnThread)/'
    # The two load figures each in a fresh process, so that neither meets the
    # other's thread stacks in its memory figure.
    run in-flight kestrove-bench-requests '^InFlight/'
    run bare-threads kestrove-bench-requests '^BareGetThreads/'
    run busy-frames kestrove-bench-requests '^BusyFrames/'
    run deliver kestrove-bench-requests '^DeliverThousand/'
done

if [[ $smoke -eq 1 ]]; then
    python3 bench/print_table.py --check "$results"/*.json
    echo "bench: every benchmark ran (smoke run; times not looked at)"
    exit 0
fi

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
machine="Measured $(date -u +%Y-%m-%d) at $(git rev-parse --short HEAD) on $(nproc) x ${cpu}, \
Linux $(uname -r); load average ${load_before} before the run, \
$(cut -d' ' -f1-3 /proc/loadavg) after it."
python3 bench/print_table.py --machine "$machine" "$results"/*.json | tee "$results/table.md"
