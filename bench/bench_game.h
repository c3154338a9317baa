// A game as the benchmarks play it: the benchmark module (built to talk to
// kestrove-bench-server) loaded through its exports by the stand-in runtime,
// one instance, events that run when a condition is generated, and frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tools/host/loaded_module.h"
#include "tools/host/stand_in_runtime.h"

namespace bench {

// Actions, conditions and expressions the benchmarks use.
constexpr int kFetchUserByName = 3;  // action; answered by condition 1
constexpr int kFetchScores = 13;     // action (table, limit, better, worse); condition 8
constexpr int kUsersCondition = 1;
constexpr int kScoresCondition = 8;
constexpr int kGetSuccess = 2;
constexpr int kScoreCount = 21;
constexpr int kFirstScoreField = 22;  // 22 to 29: one field of entry [index] each
constexpr int kLastScoreField = 29;

class BenchGame {
public:
    // Loads and starts the module and creates one instance; throws
    // std::runtime_error when that fails.
    BenchGame();
    ~BenchGame();
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    void Action(int number, const std::vector<host::ParamValue>& params = {});
    host::ExpressionResult Expression(int number, const std::vector<host::ParamValue>& params = {});
    // `step` runs whenever `condition` is generated (and reported true).
    void On(int condition, std::function<void()> step);
    void ClearEvents();

    // The runtime's call of the object's handler, once.
    void Frame();
    // Frames back to back, giving the processor away between them, until
    // `done` holds; throws std::runtime_error after `guardSeconds` (a hung
    // run, not a measure of speed).
    void FramesUntil(const std::function<bool()>& done, double guardSeconds = 60);
    // The same with about a millisecond between frames, for long waits.
    void SlowFramesUntil(const std::function<bool()>& done, double guardSeconds = 120);

    // The instance's record and the handler routine, as the runtime holds them.
    fusion::ObjectRecord* object() const { return object_; }
    fusion::HandleRunObjectFn handler() const { return module_->exports().HandleRunObject; }
    host::LoadedModule& module() { return *module_; }

private:
    host::StandInRuntime runtime_;
    std::unique_ptr<host::LoadedModule> module_;
    fusion::ObjectRecord* object_ = nullptr;
};

// Parameters of action 13 for one table: no limit, no bounds.
std::vector<host::ParamValue> ListParams(int tableId);

}  // namespace bench
