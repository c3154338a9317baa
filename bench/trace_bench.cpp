// The cost of a dispatched call's trace lines. This program exports
// KestroveHostObserve, as the stand-in runtime does, so the module has
// someone to write its trace lines to (on Windows the debugger output always
// takes them); the receiver only counts them. Beside it, ReadOneField of
// kestrove-bench-answers is the same call with nothing formatted.
//   TracedCall  expression 25 on a parsed 20 KB listing, its two trace lines
//               formatted into the trace buffer and handed to the receiver
#include <benchmark/benchmark.h>

#include <atomic>
#include <exception>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/module_bench_main.h"
#include "bench/score_list.h"

namespace {

std::atomic<std::uint64_t> traceLines{0};

}  // namespace

extern "C" __attribute__((visibility("default"))) void KestroveHostObserve(int kind,
                                                                           const WideChar* first,
                                                                           const WideChar*) {
    if (kind == 0 && first != nullptr) {
        traceLines.fetch_add(1, std::memory_order_relaxed);
    }
}

namespace bench {
namespace {

void TracedCall(benchmark::State& state) {
    BenchGame& game = Game();
    constexpr int kScoreText = 25;
    const std::vector<host::ParamValue> index{std::int32_t{50}};
    bool delivered = false;
    game.On(kScoresCondition, [&] {
        game.Expression(kScoreCount);
        delivered = true;
    });
    try {
        game.Action(kFetchScores, ListParams(kTable20KB));
        game.FramesUntil([&] { return delivered; });
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    game.ClearEvents();
    if (game.Expression(kScoreText, index).utf8() != "99650 points") {
        state.SkipWithError("the listing does not read back");
        return;
    }
    const std::uint64_t linesBefore = traceLines.load();
    const std::uint64_t allocationsBefore = AllocationsSoFar();
    std::int64_t calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game.Expression(kScoreText, index).raw);
        ++calls;
    }
    state.counters["trace_lines_per_call"] =
        static_cast<double>(traceLines.load() - linesBefore) / static_cast<double>(calls);
    state.counters["allocations_per_call"] =
        static_cast<double>(AllocationsSoFar() - allocationsBefore) / static_cast<double>(calls);
}

BENCHMARK(TracedCall)->UseRealTime();

}  // namespace
}  // namespace bench
