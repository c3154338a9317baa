#include "tests/faults/module_game.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "tests/faults/local_service.h"

namespace reliability {

ModuleGame::ModuleGame() {
    std::string error;
    module_ = host::LoadedModule::Load(E2eModulePath(), runtime_, &error);
    if (module_ == nullptr) {
        throw std::runtime_error("the end-to-end module does not load: " + error);
    }
    if (module_->Start() != 0) {
        throw std::runtime_error("the end-to-end module's Initialize failed");
    }
    // The demo game of the local service's seed.
    object_ = module_->CreateInstance("1", "demo-private-key");
}

ModuleGame::~ModuleGame() {
    // The module destroys what is left and unloads; the events go first, as
    // they may hold nothing of the module.
    module_.reset();
    runtime_.ClearEvents();
}

void ModuleGame::Action(int number, const std::vector<host::ParamValue>& params) {
    module_->Action(object_, number, params);
}

host::ExpressionResult ModuleGame::Expression(int number,
                                              const std::vector<host::ParamValue>& params) {
    return module_->Expression(object_, number, params);
}

void ModuleGame::On(int condition, std::function<void()> step) {
    runtime_.AddEvent(condition, std::move(step));
}

void ModuleGame::Frame(const std::function<void()>& events) {
    const auto start = std::chrono::steady_clock::now();
    if (events) {
        events();
    }
    module_->HandleFrame(object_);
    longestFrame_ = std::max(longestFrame_, std::chrono::steady_clock::now() - start);
    ++frames_;
}

bool ModuleGame::RunFramesUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds guard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    for (;;) {
        Frame();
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
    RunFramesUntil([end] { return std::chrono::steady_clock::now() >= end; }, span * 2);
}

int ModuleGame::Generated(int condition) const {
    const std::vector<int>& generated = runtime_.generated();
    return static_cast<int>(std::count(generated.begin(), generated.end(), condition));
}

std::size_t ModuleGame::GeneratedTotal() const {
    return runtime_.generated().size();
}

void ModuleGame::DestroyInstance() {
    module_->DestroyInstance(object_);
    object_ = nullptr;
}

std::string Text(const host::ExpressionResult& result) {
    return result.utf8();
}

}  // namespace reliability
