// The socket calls of the connection reception that differ between the
// operating systems: waiting on sockets, whether a non-blocking call found
// nothing to do, closing one direction of a connection, and a signal that
// wakes a thread waiting in poll(). Everything else goes through the HTTP
// library's portable helpers.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

// Helpers of the HTTP library that its header declares only where it defines them: where the
// library is compiled on its own (cmake/httplib.cmake), its header holds no declaration.
namespace httplib::detail {
int shutdown_socket(socket_t sock);
void set_nonblocking(socket_t sock, bool nonblocking);
void get_local_ip_and_port(socket_t sock, std::string& ip, int& port);
void get_remote_ip_and_port(socket_t sock, std::string& ip, int& port);
const char* status_message(int status);
}  // namespace httplib::detail

namespace kestrove::devserver {

// poll() on `count` sockets: the number ready, 0 when `timeoutMs` passed,
// negative on failure. (On Windows, the HTTP library's header maps poll() to
// WSAPoll() only within itself.)
int PollSockets(pollfd* sockets, std::size_t count, int timeoutMs);

// Whether the socket call that just failed only found no data (or no room) yet.
bool LastSocketCallWouldBlock();

// Ends what the server sends on `sock` (the client reads the end of the
// stream) while what the client still sends can be read.
void ShutdownSending(socket_t sock);

// Wakes a thread from poll(): Handle() is polled for reading, Wake() makes it
// readable from any thread, Drain() (by the woken thread) makes it quiet again.
class WakeSignal {
public:
    WakeSignal();  // throws std::runtime_error when the system has no room for it
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    socket_t Handle() const { return receiving_; }
    void Wake();
    void Drain();

private:
    socket_t receiving_;
    socket_t sending_;
};

}  // namespace kestrove::devserver
