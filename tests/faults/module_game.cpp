/*
 * Drives the module frame by frame on the caller's thread and records the frame count and the
 * longest frame. Both run methods go through Frame, so their frames count too, while the sleeps
 * between frames stay out of the timing.
 */
#include "tests/faults/module_game.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "tests/faults/local_service.h"

namespace reliability {

// The demo game of the local service's seed.
ModuleGame::ModuleGame() : ModuleGame("1", "demo-private-key") {}

ModuleGame::ModuleGame(const std::string& gameId, const std::string& privateKey)
    : HostedGame(E2eModulePath(), gameId, privateKey) {}

void ModuleGame::Frame(const std::function<void()>& events) {
    const auto start = std::chrono::steady_clock::now();
    if (events) {
        events();
    }
    HandleFrame();
    longestFrame_ = std::max(longestFrame_, std::chrono::steady_clock::now() - start);
    ++frames_;
}

bool ModuleGame::RunFramesUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds guard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    for (;;) {
        Frame();
        // Asked before the deadline check, so at least one frame runs and a late success still
        // returns true.
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ModuleGame::RunFramesFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    // The condition holds from `end` on and is tested before the guard, so the doubled span never
    // cuts the run short: for 100 ms, the first frame finishing at or after 100 ms ends it, well
    // before 200 ms.
    RunFramesUntil([end] { return std::chrono::steady_clock::now() >= end; }, span * 2);
}

int ModuleGame::Generated(int condition) const {
    const std::vector<int>& generated = runtime().generated();
    return static_cast<int>(std::count(generated.begin(), generated.end(), condition));
}

std::size_t ModuleGame::GeneratedTotal() const {
    return runtime().generated().size();
}

std::string Text(const host::ExpressionResult& result) {
    return result.utf8();
}

}  // namespace reliability
