// kestrove-devserver as a child process on the fixed loopback port the
// end-to-end module is built for, seeded with the demo data (or a seed of the
// test's own) and kept in memory, with a small client for its developer
// endpoints: the fault queue and the request log. What it prints (a line per
// request) is kept for the test to read.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/devserver_process.h"

namespace reliability {

class LocalService {
public:
    // Starts the server and waits until it listens; throws std::runtime_error
    // when it does not come up (for example when the port is taken).
    LocalService();
    explicit LocalService(const std::string& seedPath);

    // POST /_dev/faults; throws when the server refuses the fault.
    void QueueFault(const nlohmann::json& fault);
    // How many requests the queued faults will still affect.
    std::size_t PendingFaults();
    // Waits until every queued fault has been taken by an arriving request;
    // false when the guard runs out.
    bool WaitUntilFaultsTaken(std::chrono::milliseconds guard = std::chrono::seconds(60));
    // GET /_dev/requests: the requests the service has answered, oldest first.
    nlohmann::json Requests();
    // Stops the server; afterwards Printed() holds all it printed.
    void Stop();
    // The lines the server printed after its address line.
    std::string Printed() const { return server_.Printed(); }

private:
    nlohmann::json Call(const char* method, const std::string& path, const std::string& body);

    test_support::DevserverProcess server_;
};

// The demo seed with the demo game's private key and the token of its user
// "Alice" replaced, written into `directory`; the written file's path.
std::string DemoSeedWith(const std::string& directory, const std::string& privateKey,
                         const std::string& aliceToken);

// Paths and the port, fixed when the tests are built.
const char* E2eModulePath();
const char* DemoSeedPath();
int TestPort();

}  // namespace reliability
