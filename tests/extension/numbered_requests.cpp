/*
 * Sends a number out in the query and has the server read it back from the request target into its
 * reply.
 */
#include "tests/extension/numbered_requests.h"

#include "tests/extension/hosted_extension.h"

namespace core_test {

RequestDescription NumberedRequest(RequestType type, int conditionId) {
    return {.action = -1,
            .name = "Numbered",
            .path = "time/",
            .parameters = {{"n", Rule::Integer, 0}},
            .type = type,
            .condition = static_cast<Condition>(conditionId),
            .member = {}};
}

void StartNumberedRequest(Extension& ext, int number, RequestType type, int conditionId) {
    ext.StartRequest(NumberedRequest(type, conditionId), {number});
}

int RequestNumber(const std::string& target) {
    // The ampersand is part of the search, so n is found only behind another parameter.
    const auto at = target.find("&n=");
    if (at == std::string::npos)
        return -1;
    // stoi stops at the first non-digit: "&n=7&signature=..." gives 7.
    return std::stoi(target.substr(at + 3));
}

test_support::Reply AnswerWithRequestNumber(const test_support::RecordedRequest& request) {
    return {200, R"({"response":{"success":"true","message":")" +
                     std::to_string(RequestNumber(request.target)) + R"("}})"};
}

}  // namespace core_test
