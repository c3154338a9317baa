// kestrove-devserver run as a child process for the length of a test, seeded
// with the demo data and kept in memory.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace game_test {

class DevserverProcess {
public:
    // Starts the server on 127.0.0.1:`port` and waits until it listens.
    // Throws std::runtime_error when it does not come up.
    DevserverProcess(const std::string& program, const std::string& seed, int port);
    // Stops the server (SIGTERM) and waits for it.
    ~DevserverProcess();
    DevserverProcess(const DevserverProcess&) = delete;
    DevserverProcess& operator=(const DevserverProcess&) = delete;

    // The server's first line: "kestrove-devserver listening on ...".
    const std::string& banner() const { return banner_; }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    std::string banner_;
};

}  // namespace game_test
