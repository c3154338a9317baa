// A game that uses the end-to-end module the way the runtime does: the module
// loaded through its exports, one instance with the demo game's properties,
// events that run when a condition is generated, and frames run by hand,
// each one timed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/hosted_game.h"

namespace reliability {

class ModuleGame : public host::HostedGame {
public:
    // Loads and starts the module and creates the instance with the demo
    // game's properties; throws std::runtime_error when the module does not
    // load or start.
    ModuleGame();
    // The same with these properties.
    ModuleGame(const std::string& gameId, const std::string& privateKey);

    // One frame, timed: `events` (the game's own steps of that frame, such as
    // actions that start requests), then the runtime's call of the object's
    // handler.
    void Frame(const std::function<void()>& events = {});
    // Frames about a millisecond apart until `done` holds; false when the
    // guard runs out first (a hung test, not a measure of speed).
    bool RunFramesUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds guard = std::chrono::seconds(120));
    // Frames for about `span`.
    void RunFramesFor(std::chrono::milliseconds span);

    // How often `condition` has been generated since the instance was created.
    int Generated(int condition) const;
    std::size_t GeneratedTotal() const;
    std::chrono::nanoseconds LongestFrame() const { return longestFrame_; }
    std::size_t Frames() const { return frames_; }

private:
    std::chrono::nanoseconds longestFrame_{0};
    std::size_t frames_ = 0;
};

// UTF-8 of an expression's text result.
std::string Text(const host::ExpressionResult& result);

}  // namespace reliability
