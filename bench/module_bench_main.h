// The shared start of the benchmark programs that drive the module: the
// loopback service and the game live for the whole program, so that each
// benchmark measures its own figure and not a module load.
#pragma once

#include <chrono>

#include "bench/bench_game.h"
#include "bench/loopback_service.h"

namespace bench {

LoopbackService& Service();
BenchGame& Game();

// Seconds since `start`, for benchmarks that time part of an iteration.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
