// Requests that carry a number ("&n=" in the query) and a server handler that
// echoes it as the answer's "message", so a test can tell answers apart.
#pragma once

#include <string>

#include "extension/extension.h"
#include "tests/support/loopback_server.h"

namespace core_test {

// Starts a request thread for a time request with "&n=" `number`.
void StartNumberedRequest(Extension& ext, int number, RequestType type = RequestType::Time,
                          int conditionId = 30);

// The number in a request target, or -1.
int RequestNumber(const std::string& target);

// {"response":{"success":"true","message":"<number>"}}
test_support::Reply AnswerWithRequestNumber(const test_support::RecordedRequest& request);

}  // namespace core_test
