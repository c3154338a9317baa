// The plain-HTTP port of the local service as a TLS client meets it: a
// connection whose first byte opens a TLS handshake record (0x16) is answered
// at once, before any request head, with a plain "HTTP/1.1 400 Bad Request"
// that says the port speaks plain HTTP, and closed. It listens on an ephemeral
// port of 127.0.0.1 and takes one connection at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace test_support {

class PlainPortServer {
public:
    // Listening when the constructor returns; throws std::runtime_error when
    // it cannot.
    PlainPortServer();
    ~PlainPortServer();
    PlainPortServer(const PlainPortServer&) = delete;
    PlainPortServer& operator=(const PlainPortServer&) = delete;

    int Port() const { return port; }
    // How many handshakes it has answered in plain HTTP.
    std::size_t HandshakesAnswered() const { return answered; }

private:
    void Serve();

    std::uintptr_t listener;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::atomic<std::size_t> answered = 0;
    std::thread thread;
};

}  // namespace test_support
