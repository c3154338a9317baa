// kestrove-devserver run as a child process for the length of a test, on
// 127.0.0.1, as a developer runs it; stopped with SIGTERM when the object goes.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace test_support {

// The port of "... listening on http[s]://HOST:PORT[ note]", kestrove-devserver's
// first line; 0 when there is none.
int PortOf(const std::string& line);

class DevserverProcess {
public:
    // `program` with `args`. Waits until it listens and reads its port from
    // the line that says so; throws std::runtime_error when it does not come
    // up (for example when the port is taken).
    DevserverProcess(const std::string& program, const std::vector<std::string>& args,
                     LaterOutput later = LaterOutput::LeftUnread);
    // In memory, seeded with `seed`, on `port`.
    DevserverProcess(const std::string& program, const std::string& seed, int port,
                     LaterOutput later = LaterOutput::LeftUnread);

    int Port() const { return port_; }
    // "kestrove-devserver listening on http://127.0.0.1:PORT", maybe followed by a note.
    const std::string& AddressLine() const { return process_.FirstLine(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // With LaterOutput::Kept, the lines the server printed after its address
    // line so far (one per request); all of them once it has been stopped.
    std::string Printed() const { return process_.LaterLines(); }

    // Sends `signal` and waits for the server; its exit status, or -1.
    int Stop(int signal) { return process_.Stop(signal); }

private:
    BackgroundProgram process_;
    int port_ = 0;
};

}  // namespace test_support
