// A listening socket on 127.0.0.1 that takes no connection, for tests of what
// a network that loses connection attempts does to the object: its queue of
// connections has no room (a backlog of 0, and a connection of its own
// waiting in it), so the system drops every further attempt, which the client
// then retries for minutes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"

namespace test_support {

class ListenerWithoutRoom {
public:
    // Throws std::runtime_error when the socket cannot be made.
    ListenerWithoutRoom();
    ~ListenerWithoutRoom();
    ListenerWithoutRoom(const ListenerWithoutRoom&) = delete;
    ListenerWithoutRoom& operator=(const ListenerWithoutRoom&) = delete;

    int Port() const { return port; }
    // "http://127.0.0.1:" + port, the form of the object's base URL.
    WideString WideBaseUrl() const;

private:
    std::uintptr_t listener;
    std::uintptr_t filler;
    int port = 0;
};

}  // namespace test_support
