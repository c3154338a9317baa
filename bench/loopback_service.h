// The benchmarks' loopback service: kestrove-bench-server started in a child
// process on the port the benchmark module was built to talk to, and stopped
// again when this object goes.
#pragma once

#include <sys/types.h>
#include <string>

namespace bench {

class LoopbackService {
public:
    // Starts the server and waits until it answers; throws std::runtime_error
    // when it does not (the port is taken, the program is missing).
    LoopbackService();
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    static int Port();
    // The path and query of the last request under /api/ that the server saw.
    std::string LastTarget() const;

private:
    void Stop();
    pid_t pid_ = -1;
};

// One GET the way a program without the module does it: a client of its own,
// at the library's defaults, for this one request. True for a 200 answer with
// a body.
bool BareGet(const std::string& target, std::string* body = nullptr);

}  // namespace bench
