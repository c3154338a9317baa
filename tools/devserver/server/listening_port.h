// The listening socket's own options, and why a port cannot be had: the
// socket calls of the operating system that the server makes itself rather
// than through the HTTP library.
#pragma once

#include <httplib.h>

#include <string>

namespace kestrove::devserver {

// The library's default lets a second server listen on a port already in
// use (SO_REUSEPORT), and the two would then share the requests between their
// stores. SO_REUSEADDR alone still lets a restart take the port at once.
void ExclusivePortOptions(socket_t sock);

// Whether something on this machine already listens on `port` of `host`, so
// that a failed bind can say why.
bool PortIsInUse(const std::string& host, int port);

}  // namespace kestrove::devserver
