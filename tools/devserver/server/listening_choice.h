// The port the server listens on. With --port it is that port or a failed
// start. Without, it is the port tried (8080, or --try-port's), or a free one
// when that is taken: a game maker whose 8080 another program holds still
// gets a service, and local modules built for the port tried follow it there
// (listening_address_file.h).
#pragma once

#include <string>

#include "tools/devserver/server/dev_server.h"
#include "tools/devserver/server/server_options.h"

namespace kestrove::devserver {

struct ListeningChoice {
    int port = -1;          // the port listened on, -1 when none could be had
    int askedPort = 0;      // --port's, or the one tried
    bool fellBack = false;  // the one tried was taken, and a free one taken instead

    // The port of the address asked for, which clients are built and sign for:
    // the one tried when the server fell back from it.
    int SignedPort() const { return fellBack ? askedPort : port; }
};

ListeningChoice BindChosenPort(HttpServer& http, const ServerOptions& options);

// Why nothing could be listened on, and what to do, as a line for the standard error.
std::string ListeningFailure(const ServerOptions& options, const ListeningChoice& choice);

}  // namespace kestrove::devserver
