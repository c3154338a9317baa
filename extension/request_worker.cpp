// What a request thread does, the same for every request: the description
// says what is sent, the configuration snapshot taken here what it carries.
#include <utility>

#include "extension/compose.h"
#include "extension/extension.h"

void Extension::StartRequest(const RequestDescription& request, RequestArguments arguments) {
    // The description is copied with the arguments: the thread owns all it reads.
    StartThread([this, request, arguments = std::move(arguments)]() mutable {
        RunRequest(request, arguments);
    });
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
