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
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("no answer within the guard time");
        }
        pause();
    }
}

}  // namespace

BenchGame::BenchGame() {
    std::string error;
    module_ = host::LoadedModule::Load(KESTROVE_BENCH_MODULE_PATH, runtime_, &error);
    if (module_ == nullptr) {
        throw std::runtime_error("the benchmark module does not load: " + error);
    }
    if (module_->Start() != 0) {
        throw std::runtime_error("the benchmark module's Initialize failed");
    }
    object_ = module_->CreateInstance("1", "bench-private-key");
}

BenchGame::~BenchGame() {
    // Destroying the instance joins its request threads; the events go after
    // the module, as they may refer to nothing of it.
    module_.reset();
    runtime_.ClearEvents();
}

void BenchGame::Action(int number, const std::vector<host::ParamValue>& params) {
    module_->Action(object_, number, params);
}

host::ExpressionResult BenchGame::Expression(int number,
                                             const std::vector<host::ParamValue>& params) {
    return module_->Expression(object_, number, params);
}

void BenchGame::On(int condition, std::function<void()> step) {
    runtime_.AddEvent(condition, std::move(step));
}

void BenchGame::ClearEvents() {
    runtime_.ClearEvents();
}

void BenchGame::Frame() {
    module_->HandleFrame(object_);
}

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
