// What the runtime's main thread pays, beside the least it could pay:
//   HandleRunObject     the object's handler once per frame with nothing queued
//   EmptyRoutine        an empty function called through a pointer of the same type
//   RequestAction       a request action: dispatch, parameter copies, thread start
//   StartEmptyThread    starting one std::thread that does nothing
// and, to tell the parts of a request action apart:
//   ActionWithoutThread action 2, dispatch and a parameter copy, no thread
//   StartBareGetThread  starting one std::thread that does a bare GET, as a
//                       request thread goes straight to its own work
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "bench/module_bench_main.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

[[gnu::noinline]] std::int16_t FUSION_API EmptyHandler(fusion::ObjectRecord* object) {
    benchmark::DoNotOptimize(object);
    return 0;
}

void CallThrough(benchmark::State& state, fusion::HandleRunObjectFn routine,
                 fusion::ObjectRecord* object) {
    for (auto _ : state) {
        // The pointer is opaque to the compiler, so every call is an indirect one.
        benchmark::DoNotOptimize(routine);
        benchmark::DoNotOptimize(routine(object));
    }
}

void HandleRunObject(benchmark::State& state) {
    BenchGame& game = Game();
    // Threads left by earlier benchmarks are joined first, as the frames of a
    // running game would have done.
    for (int i = 0; i < 100; ++i) {
        game.Frame();
    }
    CallThrough(state, game.handler(), game.object());
}

void EmptyRoutine(benchmark::State& state) {
    CallThrough(state, &EmptyHandler, Game().object());
}

void RequestAction(benchmark::State& state) {
    BenchGame& game = Game();
    const std::vector<host::ParamValue> name{WideString(WIDE("player"))};
    bool answered = false;
    game.On(kUsersCondition, [&] { answered = true; });
    for (auto _ : state) {
        answered = false;
        const auto start = Clock::now();
        game.Action(kFetchUserByName, name);
        state.SetIterationTime(SecondsSince(start));
        // Untimed: the request ends before the next one starts, as the
        // reference's thread is joined before the next one starts.
        try {
            game.FramesUntil([&] { return answered; });
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    game.ClearEvents();
}

void ActionWithoutThread(benchmark::State& state) {
    constexpr int kSetGuestName = 2;
    BenchGame& game = Game();
    const std::vector<host::ParamValue> name{WideString(WIDE("guest"))};
    for (auto _ : state) {
        game.Action(kSetGuestName, name);
    }
}

void StartEmptyThread(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        std::thread thread([] {});
        state.SetIterationTime(SecondsSince(start));
        thread.join();
    }
}

void StartBareGetThread(benchmark::State& state) {
    const std::string target =
        "/api/game/v1_2/users/?game_id=1&username=player&signature=" + std::string(32, '0');
    for (auto _ : state) {
        const auto start = Clock::now();
        std::thread thread([&] { BareGet(target); });
        state.SetIterationTime(SecondsSince(start));
        thread.join();
    }
}

BENCHMARK(HandleRunObject)->UseRealTime();
BENCHMARK(EmptyRoutine)->UseRealTime();
BENCHMARK(RequestAction)->UseManualTime();
BENCHMARK(StartEmptyThread)->UseManualTime();
BENCHMARK(ActionWithoutThread)->UseRealTime();
BENCHMARK(StartBareGetThread)->UseManualTime();

}  // namespace
}  // namespace bench
