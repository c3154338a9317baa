#include "tools/host/hosted_game.h"

#include <stdexcept>

namespace host {

// When this throws, the destructor does not run, but the members already built are still
// destroyed, module_ before runtime_, as the module's reference to the runtime requires.
HostedGame::HostedGame(const std::string& modulePath, const std::string& gameId,
                       const std::string& privateKey) {
    std::string error;
    module_ = LoadedModule::Load(modulePath, runtime_, &error);
    if (module_ == nullptr) {
        throw std::runtime_error("the module " + modulePath + " does not load: " + error);
    }
    if (module_->Start() != 0) {
        throw std::runtime_error("the module " + modulePath + " failed its Initialize");
    }
    object_ = module_->CreateInstance(gameId, privateKey);
}

HostedGame::~HostedGame() {
    // The module goes first: it destroys the instance, which joins its request
    // threads. The events go afterwards; they hold nothing of the module.
    module_.reset();
    runtime_.ClearEvents();
}

// Needs a live instance: object_ is null after DestroyInstance and is passed on unchecked.
void HostedGame::Action(int number, const std::vector<ParamValue>& params) {
    module_->Action(object_, number, params);
}

ExpressionResult HostedGame::Expression(int number, const std::vector<ParamValue>& params) {
    return module_->Expression(object_, number, params);
}

void HostedGame::On(int condition, std::function<void()> step) {
    runtime_.AddEvent(condition, std::move(step));
}

void HostedGame::ClearEvents() {
    runtime_.ClearEvents();
}

std::int16_t HostedGame::HandleFrame() {
    return module_->HandleFrame(object_);
}

void HostedGame::DestroyInstance() {
    // The module also drops the object from its own list, so the destructor does not destroy it a
    // second time.
    module_->DestroyInstance(object_);
    object_ = nullptr;
}

}  // namespace host
