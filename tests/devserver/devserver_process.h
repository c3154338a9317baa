// The built kestrove-devserver as its own tests run it: on a free loopback
// port, with the options a test gives, its standard output and error kept in
// files so that a test can read the console log as a developer sees it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/devserver_process.h"
#include "tests/support/test_certificates.h"

namespace devserver_test {

class DevServerProcess {
public:
    // Starts the server with `args`, and "--port 0" unless they name a port
    // (--port or --try-port),
    // and waits for its address
    // line; throws std::runtime_error, with what it wrote, when it does not come up.
    explicit DevServerProcess(const std::vector<std::string>& args);
    ~DevServerProcess();  // Stop(SIGTERM)
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // "kestrove-devserver listening on http://127.0.0.1:PORT", maybe followed by a note.
    const std::string& AddressLine() const { return addressLine_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Everything the server wrote so far on its standard output and error.
    std::string Output() const;
    std::string Errors() const;

    // Sends `signal` and waits for the server; its exit status, or -1.
    int Stop(int signal);

private:
    test_support::ScratchDirectory files_;
    pid_t pid_ = -1;
    std::string addressLine_;
    int port_ = 0;
};

// Runs the server to completion with `args`, for the answers that end it at
// once (--help, a faulty seed, a taken port). A server that starts serving
// instead is killed after `guard` and reported with status -1.
test_support::ProgramRun RunDevServerToEnd(const std::vector<std::string>& args,
                                           std::chrono::seconds guard = std::chrono::seconds(60));

// Paths of the built server and of the test seed.
const char* DevServerBinary();
const char* TestSeedPath();

// The options of a server a test runs: in memory, with the test seed, and
// speaking TLS with `certificate` when one is given.
std::vector<std::string> TestServerOptions(
    const test_support::ServerCertificate* certificate = nullptr);

}  // namespace devserver_test
