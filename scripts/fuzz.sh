#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS]   SECONDS in total, split over the targets (default 60)
# Exits non-zero on any finding; the input that caused it is kept under
# build/fuzz/findings/<target>/. The corpus each run grows is kept under
# build/fuzz/corpus/<target>/, so a later, longer run goes on from there.
set -euo pipefail
cd "$(dirname "$0")/.."

total=${1:-60}
# target, seed directory, longest input, dictionary
targets=(
    "document_reader_fuzz document 65536 json"
    "answer_reading_fuzz answer 65536 json"
    "request_composition_fuzz composition 4096 json"
    "edit_data_fuzz editdata 65536 json"
    "devserver_request_fuzz devserver_request 65536 http"
)
if ! [[ $total =~ ^[0-9]+$ ]] || ((total < ${#targets[@]})); then
    echo "usage: scripts/fuzz.sh [SECONDS]  (at least ${#targets[@]})" >&2
    exit 2
fi
each=$((total / ${#targets[@]}))

dir=build/fuzz
# Optimised as fuzzing is commonly built (-O1, line tables for the sanitizers' reports): a
# quarter less to compile than -O2 with full debugging information (CMakePresets.json).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# The shipped document is the best seed for its reader.
mkdir -p "$dir/corpus/document_reader_fuzz"
cp "$dir/resources/KestroveGameAPI.json" "$dir/corpus/document_reader_fuzz/shipped-document"

failed=0
for entry in "${targets[@]}"; do
    read -r target seeds max_len dictionary <<<"$entry"
    work="$dir/corpus/$target"
    findings="$dir/findings/$target"
    mkdir -p "$work" "$findings"
    echo "== fuzz $target for ${each}s"
    # Standard error of the code under test is closed (its error boxes would
    # flood the log); libFuzzer and the sanitizer keep their own copy of it.
    if ! "$dir/fuzz/$target" "$work" "tests/fuzz/corpus/$seeds" \
        -max_total_time="$each" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
        -dict="tests/fuzz/$dictionary.dict" -close_fd_mask=2 -print_final_stats=1 \
        -artifact_prefix="$findings/" 2>"$dir/$target.log"; then
        tail -n 60 "$dir/$target.log" >&2
        echo "fuzz: $target found a fault; the input is in $findings/" >&2
        failed=1
    else
        grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done )' \
            "$dir/$target.log" || true
    fi
done
if ((failed)); then
    exit 1
fi
echo "fuzz: no findings"
