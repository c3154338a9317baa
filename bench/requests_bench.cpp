// Whole requests against kestrove-bench-server, beside bare cpp-httplib GETs
// of the same path:
//   RoundTrip        action 3 to its condition, frames run back to back
//   BareGet          one GET of the same path from this thread
//   BareGetOwnThread the same GET on a std::thread of its own, joined; every
//                    request of the module runs on a thread of its own, so
//                    this tells the thread's share of the round trip
//   InFlight         a thousand actions in one frame, until every condition came
//   BareGetThreads   a thousand GETs of the same path, each on a thread of its own
// The two load figures also report the peak resident memory of the process
// per request; run each in a process of its own so that neither inherits the
// other's thread stacks (scripts/bench.sh does).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/module_bench_main.h"
#include "bench/process_memory.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kInFlight = 1000;

const std::vector<host::ParamValue>& PlayerName() {
    static const std::vector<host::ParamValue> name{WideString(WIDE("player"))};
    return name;
}

// The path and query the module sends for action 3, as the server saw it.
std::string ModuleTarget() {
    BenchGame& game = Game();
    bool answered = false;
    game.On(kUsersCondition, [&] { answered = true; });
    game.Action(kFetchUserByName, PlayerName());
    game.FramesUntil([&] { return answered; });
    game.ClearEvents();
    return Service().LastTarget();
}

// The same, or nothing when the module's request failed; the benchmark is then
// skipped with the reason.
std::optional<std::string> ModuleTargetOrSkip(benchmark::State& state) {
    try {
        return ModuleTarget();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return std::nullopt;
    }
}

struct MemoryFigure {
    std::size_t baseline = 0;
    bool peakReset = false;

    MemoryFigure() : baseline(ResidentKilobytes()), peakReset(ResetPeakResident()) {}
    void Report(benchmark::State& state, int requests) const {
        const std::size_t peak = PeakResidentKilobytes();
        state.counters["peak_rss_kb"] = static_cast<double>(peak);
        state.counters["kb_per_request"] =
            peak > baseline ? static_cast<double>(peak - baseline) / requests : 0.0;
        state.counters["peak_from_start"] = peakReset ? 0 : 1;
    }
};

void RoundTrip(benchmark::State& state) {
    BenchGame& game = Game();
    bool answered = false;
    game.On(kUsersCondition, [&] { answered = true; });
    for (auto _ : state) {
        answered = false;
        const auto start = Clock::now();
        game.Action(kFetchUserByName, PlayerName());
        try {
            game.FramesUntil([&] { return answered; });
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.SetIterationTime(SecondsSince(start));
    }
    game.ClearEvents();
}

void BareGet(benchmark::State& state) {
    const std::optional<std::string> target = ModuleTargetOrSkip(state);
    if (!target) {
        return;
    }
    for (auto _ : state) {
        if (!bench::BareGet(*target)) {
            state.SkipWithError("a bare GET failed");
            break;
        }
    }
}

void BareGetOwnThread(benchmark::State& state) {
    const std::optional<std::string> target = ModuleTargetOrSkip(state);
    if (!target) {
        return;
    }
    for (auto _ : state) {
        bool succeeded = false;
        const auto start = Clock::now();
        std::thread thread([&] { succeeded = bench::BareGet(*target); });
        thread.join();
        state.SetIterationTime(SecondsSince(start));
        if (!succeeded) {
            state.SkipWithError("a bare GET failed");
            break;
        }
    }
}

void InFlight(benchmark::State& state) {
    BenchGame& game = Game();
    int answered = 0;
    int succeeded = 0;
    game.On(kUsersCondition, [&] {
        ++answered;
        succeeded += game.Expression(kGetSuccess).utf8() == "true";
    });
    const MemoryFigure memory;
    for (auto _ : state) {
        answered = 0;
        succeeded = 0;
        const auto start = Clock::now();
        for (int i = 0; i < kInFlight; ++i) {
            game.Action(kFetchUserByName, PlayerName());
        }
        try {
            game.SlowFramesUntil([&] { return answered == kInFlight; });
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.SetIterationTime(SecondsSince(start));
        if (succeeded != kInFlight) {
            state.SkipWithError("not every answer was a success");
            break;
        }
    }
    memory.Report(state, kInFlight);
    game.ClearEvents();
    // The last threads are joined by the frames that follow, as in a game.
    for (int i = 0; i < 100; ++i) {
        game.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void BareGetThreads(benchmark::State& state) {
    const std::optional<std::string> target = ModuleTargetOrSkip(state);
    if (!target) {
        return;
    }
    const MemoryFigure memory;
    for (auto _ : state) {
        std::atomic<int> succeeded{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        threads.reserve(kInFlight);
        for (int i = 0; i < kInFlight; ++i) {
            threads.emplace_back([&] { succeeded += bench::BareGet(*target) ? 1 : 0; });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        state.SetIterationTime(SecondsSince(start));
        if (succeeded != kInFlight) {
            state.SkipWithError("a bare GET failed");
            break;
        }
    }
    memory.Report(state, kInFlight);
}

BENCHMARK(RoundTrip)->UseManualTime();
BENCHMARK(BareGet)->UseRealTime();
BENCHMARK(BareGetOwnThread)->UseManualTime();
BENCHMARK(InFlight)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareGetThreads)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
