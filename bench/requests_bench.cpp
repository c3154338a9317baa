// Whole requests against kestrove-bench-server, beside bare cpp-httplib GETs
// of the same path:
//   RoundTrip        action 3 to its condition, frames run back to back
//   BareGet          one GET of the same path from this thread
//   BareGetOwnThread the same GET on a std::thread of its own, joined; every
//                    request of the module runs on a thread of its own, so
//                    this tells the thread's share of the round trip
//   InFlight         a thousand actions in one frame, until every condition came
//   BareGetThreads   a thousand GETs of the same path, each on a thread of its own
//   BusyFrames       a game that keeps a hundred requests in flight, frames
//                    16.6 ms apart: the main thread's time per frame in
//                    HandleRunObject and the actions, its worst and its 99th
//                    percentile, on the wall clock and on the processor (the
//                    thread's own CPU clock, which a preempted frame does not
//                    advance), and the threads alive 10 s after the last answer
//   DeliverThousand  the one frame that delivers a thousand queued answers
//                    to empty events
// The two load figures also report the peak resident memory and the address
// space reserved of the process per request; run each in a process of its own
// so that neither inherits the other's thread stacks (scripts/bench.sh does).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <time.h>

#include <algorithm>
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
    std::size_t addressBaseline = VirtualKilobytes();
    bool peakReset = false;

    MemoryFigure() : baseline(ResidentKilobytes()), peakReset(ResetPeakResident()) {}
    void Report(benchmark::State& state, int requests) const {
        const std::size_t peak = PeakResidentKilobytes();
        state.counters["peak_rss_kb"] = static_cast<double>(peak);
        state.counters["kb_per_request"] =
            peak > baseline ? static_cast<double>(peak - baseline) / requests : 0.0;
        state.counters["peak_from_start"] = peakReset ? 0 : 1;
        // The process is fresh, so the peak of its address space is this run's.
        const std::size_t addressPeak = PeakVirtualKilobytes();
        state.counters["address_kb_per_request"] =
            addressPeak > addressBaseline
                ? static_cast<double>(addressPeak - addressBaseline) / requests
                : 0.0;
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

// The main thread's time on the processor, in seconds.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::size_t LiveThreads() {
    std::size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.';
        }
        closedir(tasks);
    }
    return count;
}

// A game that starts one request a frame until a hundred are in flight, each
// held by the server for two seconds, so that they are all in flight at once
// and their answers come one or two a frame; every answer's event starts the
// next request, until three hundred have been answered. Frames are 16.6 ms apart.
// A frame's time is the handler's call (its deliveries and their events, with
// the actions they start) and the action of the frame, if any; the events do
// nothing else.
void BusyFrames(benchmark::State& state) {
    constexpr int kKeptInFlight = 100;
    constexpr int kAnswers = 300;
    const auto framePeriod = std::chrono::microseconds(16600);
    const std::vector<host::ParamValue> held{WideString(WIDE("hold-2000"))};
    BenchGame& game = Game();
    int answered = 0;
    int started = 0;
    game.On(kUsersCondition, [&] {
        ++answered;
        if (started < kAnswers) {
            game.Action(kFetchUserByName, held);
            ++started;
        }
    });
    std::vector<double> frames;
    std::vector<double> cpuFrames;
    const std::size_t threadsBefore = LiveThreads();
    for (auto _ : state) {
        answered = 0;
        started = 0;
        auto next = Clock::now();
        const auto deadline = next + std::chrono::seconds(120);
        double wall = 0;
        while (answered < kAnswers) {
            const auto start = Clock::now();
            const double cpuStart = ThreadCpuSeconds();
            if (started < kKeptInFlight) {
                game.Action(kFetchUserByName, held);
                ++started;
            }
            game.Frame();
            cpuFrames.push_back(ThreadCpuSeconds() - cpuStart);
            const double seconds = SecondsSince(start);
            frames.push_back(seconds);
            wall += seconds;
            if (start > deadline) {
                state.SkipWithError("no answer within the guard time");
                return;
            }
            next += framePeriod;
            std::this_thread::sleep_until(next);
        }
        state.SetIterationTime(wall);
    }
    game.ClearEvents();
    // Threads of finished requests wait a while for more, then end.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    state.counters["threads_before"] = static_cast<double>(threadsBefore);
    state.counters["threads_10s_after"] = static_cast<double>(LiveThreads());
    std::sort(frames.begin(), frames.end());
    std::sort(cpuFrames.begin(), cpuFrames.end());
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["worst_frame_us"] = frames.back() * 1e6;
    state.counters["p99_frame_us"] = frames[frames.size() * 99 / 100] * 1e6;
    state.counters["median_frame_us"] = frames[frames.size() / 2] * 1e6;
    state.counters["worst_frame_cpu_us"] = cpuFrames.back() * 1e6;
    state.counters["p99_frame_cpu_us"] = cpuFrames[cpuFrames.size() * 99 / 100] * 1e6;
}

// A thousand answers queued before one frame: the actions are started and
// the answers come while no frame runs; the one frame that follows is timed.
void DeliverThousand(benchmark::State& state) {
    BenchGame& game = Game();
    int answered = 0;
    game.On(kUsersCondition, [&] { ++answered; });
    for (auto _ : state) {
        answered = 0;
        for (int i = 0; i < kInFlight; ++i) {
            game.Action(kFetchUserByName, PlayerName());
        }
        // A thousand requests take about a quarter of a second here.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto start = Clock::now();
        game.Frame();
        state.SetIterationTime(SecondsSince(start));
        if (answered != kInFlight) {
            state.SkipWithError("the answers were not all queued for the one frame");
            break;
        }
    }
    game.ClearEvents();
}

BENCHMARK(RoundTrip)->UseManualTime();
BENCHMARK(BareGet)->UseRealTime();
BENCHMARK(BareGetOwnThread)->UseManualTime();
BENCHMARK(InFlight)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareGetThreads)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BusyFrames)->UseManualTime()->Iterations(1);
BENCHMARK(DeliverThousand)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
