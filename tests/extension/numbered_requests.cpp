#include "tests/extension/numbered_requests.h"

#include "tests/extension/hosted_extension.h"

namespace core_test {

void StartNumberedRequest(Extension& ext, int number, RequestType type, int conditionId) {
    ext.StartRequest([&ext, number, type, conditionId] {
        ext.SendAndPost(type, conditionId, [number](const ConfigSnapshot& config) {
            return WIDE("/api/game/v1_2/time/?game_id=") + config.gameId + WIDE("&n=") +
                   Wide(std::to_string(number));
        });
    });
}

int RequestNumber(const std::string& target) {
    const auto at = target.find("&n=");
    if (at == std::string::npos)
        return -1;
    return std::stoi(target.substr(at + 3));
}

test_support::Reply AnswerWithRequestNumber(const test_support::RecordedRequest& request) {
    return {200, R"({"response":{"success":"true","message":")" +
                     std::to_string(RequestNumber(request.target)) + R"("}})"};
}

}  // namespace core_test
