// kestrove-devserver run as a child process on a free loopback port, as a
// developer runs it; stopped with SIGTERM when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace devserver_test {

class DevServerProcess {
public:
    // Starts the server with "--port 0" and `args`, and waits for the line
    // that names its address. Fails the test (and throws) when it does not come.
    explicit DevServerProcess(const std::vector<std::string>& args);
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    int Port() const { return port_; }
    const std::string& AddressLine() const { return line_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Sends `signal` and waits for the process; returns its exit status, or
    // -1 when it ended by a signal or did not end.
    int Stop(int signal);

private:
    pid_t pid_ = -1;
    int output_ = -1;  // read end of the child's standard output
    int port_ = 0;
    std::string line_;
};

// Runs the server binary to completion with `args` (for the command line's own
// answers such as --help); returns the exit status and fills `output` with stdout.
int RunDevServerToEnd(const std::vector<std::string>& args, std::string& output);

// Paths of the built server and of the test seed.
const char* DevServerBinary();
const char* TestSeedPath();

}  // namespace devserver_test
