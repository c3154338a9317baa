// A game as the benchmarks play it: the benchmark module (built to talk to
// kestrove-bench-server) loaded through its exports by the stand-in runtime,
// one instance, events that run when a condition is generated, and frames.
#pragma once

#include <functional>
#include <vector>

#include "tools/host/hosted_game.h"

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

class BenchGame : public host::HostedGame {
public:
    // Loads and starts the module and creates one instance; throws
    // std::runtime_error when that fails.
    BenchGame();

    // The runtime's call of the object's handler, once.
    void Frame() { HandleFrame(); }
    // Frames back to back, giving the processor away between them, until
    // `done` holds; throws std::runtime_error after `guardSeconds` (a hung
    // run, not a measure of speed).
    void FramesUntil(const std::function<bool()>& done, double guardSeconds = 60);
    // The same with about a millisecond between frames, for long waits.
    void SlowFramesUntil(const std::function<bool()>& done, double guardSeconds = 120);

    // The handler routine, as the runtime holds it.
    fusion::HandleRunObjectFn handler() { return module().exports().HandleRunObject; }
};

// Parameters of action 13 for one table: no limit, no bounds.
std::vector<host::ParamValue> ListParams(int tableId);

}  // namespace bench
