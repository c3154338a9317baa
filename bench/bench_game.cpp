/*
 * Runs the hosted game's frames until a condition given by the caller holds or a time limit
 * passes. Both public waits share one loop and differ only in the pause between frames. At least
 * one frame runs even if the condition already holds.
 */
#include "bench/bench_game.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace bench {
namespace {

template <typename Pause>
void RunFrames(BenchGame& game, const std::function<bool()>& done, double guardSeconds,
               Pause pause) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(guardSeconds));
    for (;;) {
        game.Frame();
        if (done()) {
            return;
        }
        // Checked after done, so an answer that arrives in a frame ending past the deadline still
        // counts as success.
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("no answer within the guard time");
        }
        pause();
    }
}

}  // namespace

BenchGame::BenchGame() : HostedGame(KESTROVE_BENCH_MODULE_PATH, "1", "bench-private-key") {}

void BenchGame::FramesUntil(const std::function<bool()>& done, double guardSeconds) {
    RunFrames(*this, done, guardSeconds, [] { std::this_thread::yield(); });
}

void BenchGame::SlowFramesUntil(const std::function<bool()>& done, double guardSeconds) {
    RunFrames(*this, done, guardSeconds,
              [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

std::vector<host::ParamValue> ListParams(int tableId) {
    return {std::int32_t{tableId}, std::int32_t{-1}, std::int32_t{-1}, std::int32_t{-1}};
}

}  // namespace bench
