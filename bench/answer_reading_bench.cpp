// Reading answers through the module's expressions, beside a bare nlohmann
// parse of the same body:
//   ReadOneField        one field of a 20 KB listing that the event has read before
//                       (expression 25), and the heap allocations per call
//   FirstRead/TABLE     the first read after delivery, which parses the body
//   WholeList           a 100-entry listing read whole in its event
//   NlohmannParse/TABLE the reference: nlohmann::json::parse of the same bytes,
//                       over and over
//   BareFirstParse/TABLE the same parse of the same bytes the way the module
//                       meets them: just fetched by another thread, which the
//                       main thread waited for, so with the same cold caches
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/module_bench_main.h"
#include "bench/score_list.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Lists the table's scores and runs frames until its event has run `read`.
void DeliverListing(int tableId, const std::function<void()>& read) {
    BenchGame& game = Game();
    bool delivered = false;
    game.On(kScoresCondition, [&] {
        read();
        delivered = true;
    });
    game.Action(kFetchScores, ListParams(tableId));
    game.FramesUntil([&] { return delivered; });
    game.ClearEvents();
}

void ReadOneField(benchmark::State& state) {
    BenchGame& game = Game();
    constexpr int kScoreText = 25;
    const std::vector<host::ParamValue> index{std::int32_t{50}};
    try {
        // The event's first read has parsed the answer; what is timed is every
        // read after it.
        DeliverListing(kTable20KB, [&] { game.Expression(kScoreCount); });
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (game.Expression(kScoreText, index).utf8() != "99650 points") {
        state.SkipWithError("the listing does not read back");
        return;
    }
    const std::uint64_t allocationsBefore = AllocationsSoFar();
    std::int64_t calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game.Expression(kScoreText, index).raw);
        ++calls;
    }
    state.counters["allocations_per_call"] =
        static_cast<double>(AllocationsSoFar() - allocationsBefore) / static_cast<double>(calls);
}

void FirstRead(benchmark::State& state) {
    BenchGame& game = Game();
    const int tableId = static_cast<int>(state.range(0));
    double seconds = 0;
    int count = 0;
    for (auto _ : state) {
        try {
            DeliverListing(tableId, [&] {
                const auto start = Clock::now();
                count = game.Expression(kScoreCount).integer();
                seconds = SecondsSince(start);
            });
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.SetIterationTime(seconds);
    }
    if (count != EntriesOfTable(tableId)) {
        state.SkipWithError("the listing does not read back");
    }
    state.counters["body_bytes"] = static_cast<double>(TableBody(tableId).size());
}

// What a game's loop over a listing reads: the count as the loop's test, then
// the eight fields of the entry; nine expression calls per entry.
void WholeList(benchmark::State& state) {
    BenchGame& game = Game();
    std::vector<std::vector<host::ParamValue>> indexes;
    for (int i = 0; i < EntriesOfTable(kTable20KB); ++i) {
        indexes.push_back({std::int32_t{i}});
    }
    double seconds = 0;
    long calls = 0;
    std::size_t textBytes = 0;
    for (auto _ : state) {
        try {
            DeliverListing(kTable20KB, [&] {
                calls = 0;
                textBytes = 0;
                const auto start = Clock::now();
                for (int i = 0; ++calls, i < game.Expression(kScoreCount).integer(); ++i) {
                    for (int field = kFirstScoreField; field <= kLastScoreField; ++field) {
                        const host::ExpressionResult value = game.Expression(field, indexes[i]);
                        textBytes += value.text.size();
                        ++calls;
                    }
                }
                seconds = SecondsSince(start);
            });
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.SetIterationTime(seconds);
    }
    if (calls != 1 + 9 * EntriesOfTable(kTable20KB) || textBytes == 0) {
        state.SkipWithError("the listing does not read back");
    }
    state.counters["expression_calls"] = static_cast<double>(calls);
}

void NlohmannParse(benchmark::State& state) {
    const std::string body = TableBody(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json parsed = nlohmann::json::parse(body);
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

void BareFirstParse(benchmark::State& state) {
    const int tableId = static_cast<int>(state.range(0));
    const std::string target =
        "/api/game/v1_2/scores/?game_id=1&table_id=" + std::to_string(tableId) +
        "&signature=" + std::string(32, '0');
    double seconds = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        std::string body;
        std::atomic<bool> fetched{false};
        std::thread fetch([&] {
            BareGet(target, &body);
            fetched = true;
        });
        while (!fetched) {
            std::this_thread::yield();
        }
        const auto start = Clock::now();
        const nlohmann::json parsed = nlohmann::json::parse(body);
        count = parsed["response"]["scores"].size();
        seconds = SecondsSince(start);
        fetch.join();
        state.SetIterationTime(seconds);
    }
    if (count != static_cast<std::size_t>(EntriesOfTable(tableId))) {
        state.SkipWithError("the listing does not read back");
    }
}

BENCHMARK(ReadOneField)->UseRealTime();
BENCHMARK(FirstRead)->Arg(kTable1KB)->Arg(kTable20KB)->Arg(kTable1MB)->UseManualTime();
BENCHMARK(WholeList)->UseManualTime();
BENCHMARK(NlohmannParse)->Arg(kTable1KB)->Arg(kTable20KB)->Arg(kTable1MB)->UseRealTime();
BENCHMARK(BareFirstParse)->Arg(kTable1KB)->Arg(kTable20KB)->Arg(kTable1MB)->UseManualTime();

}  // namespace
}  // namespace bench
