// The built kestrove-devserver as its own tests run it: on a free loopback
// port, with the options a test gives.
#pragma once

#include <string>
#include <vector>

#include "tests/support/devserver_process.h"

namespace devserver_test {

class DevServerProcess : public test_support::DevserverProcess {
public:
    // Starts the server with "--port 0" and `args`; throws when it does not come up.
    explicit DevServerProcess(const std::vector<std::string>& args);
};

// Runs the server to completion with `args` (for the command line's own
// answers such as --help); returns the exit status and fills `output` with stdout.
int RunDevServerToEnd(const std::vector<std::string>& args, std::string& output);

// Paths of the built server and of the test seed.
const char* DevServerBinary();
const char* TestSeedPath();

}  // namespace devserver_test
