// A game as the runtime runs it, for programs that drive the module by hand:
// the stand-in runtime, the module loaded and started through its exports,
// one instance made from a game ID and private key, and events of the game
// that run when the object generates their condition.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/loaded_module.h"
#include "tools/host/stand_in_runtime.h"

namespace host {

class HostedGame {
public:
    // Throws std::runtime_error, naming what failed, when the module does not
    // load or its Initialize fails.
    HostedGame(const std::string& modulePath, const std::string& gameId,
               const std::string& privateKey);
    ~HostedGame();
    HostedGame(const HostedGame&) = delete;
    HostedGame& operator=(const HostedGame&) = delete;

    void Action(int number, const std::vector<ParamValue>& params = {});
    ExpressionResult Expression(int number, const std::vector<ParamValue>& params = {});
    // `step` runs whenever `condition` is generated and the object reports it true.
    void On(int condition, std::function<void()> step);
    void ClearEvents();
    // The runtime's call of the object's handler, once.
    std::int16_t HandleFrame();

    // DestroyRunObject for the instance; it is not used afterwards.
    void DestroyInstance();
    bool HasInstance() const { return object_ != nullptr; }

    fusion::ObjectRecord* object() const { return object_; }
    LoadedModule& module() { return *module_; }
    const StandInRuntime& runtime() const { return runtime_; }

private:
    StandInRuntime runtime_;
    std::unique_ptr<LoadedModule> module_;
    fusion::ObjectRecord* object_ = nullptr;
};

}  // namespace host
