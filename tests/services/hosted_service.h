// An Extension driven the way the runtime drives it, talking to a loopback
// server whose answers the test chooses: the request families' tests call an
// action, run frames until its condition fires, and then read expressions or
// look at what reached the server.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "extension/extension.h"
#include "platform/text.h"
#include "tests/support/loopback_server.h"
#include "tools/host/stand_in_runtime.h"

namespace services_test {

// UTF-8 of an expression's text result.
std::string Utf8(const WideChar* text);

class HostedService {
public:
    // The object's game ID is "g1", set through action 38.
    HostedService();
    ~HostedService();

    // Runs frames until `condition` has been generated `count` times in all;
    // false when the guard ran out (a hung test, not a measure of speed).
    bool AwaitCondition(int condition, int count = 1,
                        std::chrono::milliseconds guard = std::chrono::seconds(120));
    // The first condition generated, after running frames until there is one;
    // -1 when the guard ran out.
    int AwaitFirstCondition(std::chrono::milliseconds guard = std::chrono::seconds(120));
    int GeneratedCount(int condition) const;
    int GeneratedTotal() const;
    // The `n`-th request target as the object composed it, that is without
    // the "&signature=" piece that signing appends.
    std::string UnsignedTarget(std::size_t n) const;
    // Joins every request thread: afterwards nothing is in flight.
    void DestroyObject();
    // Runs frames until `done`; false when the guard ran out.
    bool RunFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds guard);

    // Declared first so that it outlives the object's request threads.
    test_support::LoopbackServer server;
    host::StandInRuntime runtime;
    fusion::ObjectRecord* record = nullptr;
    std::unique_ptr<Extension> ext;
};

}  // namespace services_test
