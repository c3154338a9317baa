// What a request thread does, the same for every request: the description
// says what is sent, the configuration snapshot taken here what it carries.
#include <memory>
#include <string>
#include <utility>

#include "extension/compose.h"
#include "extension/extension.h"
#include "sdk/diagnostics.h"

namespace {

void TraceNotSent(const RequestDescription& request, const std::string& reason) {
    Edif::DebugLog(Edif::kLogWarning,
                   "KestroveGameAPI: %.*s was not sent: its thread could not start (%s); "
                   "condition %d comes without an answer.\n",
                   static_cast<int>(request.name.size()), request.name.data(), reason.c_str(),
                   static_cast<int>(ConditionNumber(request.condition)));
}

}  // namespace

void Extension::StartRequest(const RequestDescription& request, RequestArguments arguments) {
    // The description is copied with the arguments: the thread owns all it reads.
    // Not lost when no thread can start for it: the game learns of it as of
    // any failed exchange, at a later frame.
    const platform::Outcome<void> started = StartThread(
        [this, request, arguments = std::move(arguments)]() mutable {
            RunRequest(request, arguments);
        },
        [this, request](const std::string& reason) {
            TraceNotSent(request, reason);
            PostResponse(std::make_unique<ApiResponse>(request.type),
                         ConditionNumber(request.condition));
        });
    if (started) {
        return;
    }
    // Nothing was handed over: the main thread keeps the answer itself rather
    // than wait for the queue's lock.
    TraceNotSent(request, started.reason());
    try {
        auto answer = std::make_unique<ApiResponse>(request.type);
        answer->trigger = true;
        answer->conditionId = ConditionNumber(request.condition);
        unstartedAnswers.push_back(std::move(answer));
    } catch (...) {
    }
}

void Extension::RunRequest(const RequestDescription& request, RequestArguments& arguments) {
    ConfigSnapshot config = Config();
    if (request.prepare != nullptr && !request.prepare(*this, request, config, arguments)) {
        return;
    }
    std::unique_ptr<ApiResponse> response;
    try {
        response = SendRequest(ComposeRequest(request, config, arguments), request.type, config);
    } catch (...) {
        // A request that could not even be composed (out of memory) still ends
        // in an answer, so that the game's condition for it fires.
        response = std::make_unique<ApiResponse>(request.type);
    }
    PostResponse(std::move(response), ConditionNumber(request.condition));
}
