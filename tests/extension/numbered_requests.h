// Requests that carry a number ("&n=" in the query) and a server handler that
// echoes it as the answer's "message", so a test can tell answers apart.
#pragma once

#include <string>

#include "extension/extension.h"
#include "tests/support/loopback_server.h"

namespace core_test {

// A time request that sends "&n=" and its argument, with an answer of `type`
// that fires `conditionId`.
RequestDescription NumberedRequest(RequestType type = RequestType::Time, int conditionId = 30);

// Starts the numbered request with `number` as its argument.
void StartNumberedRequest(Extension& ext, int number, RequestType type = RequestType::Time,
                          int conditionId = 30);

// The number in a request target, or -1.
int RequestNumber(const std::string& target);

// {"response":{"success":"true","message":"<number>"}}
test_support::Reply AnswerWithRequestNumber(const test_support::RecordedRequest& request);

}  // namespace core_test
