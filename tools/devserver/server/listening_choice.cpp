#include "tools/devserver/server/listening_choice.h"

#include "tools/devserver/server/listening_port.h"

namespace kestrove::devserver {

ListeningChoice BindChosenPort(HttpServer& http, const ServerOptions& options) {
    ListeningChoice choice;
    choice.askedPort = options.port.value_or(options.triedPort);
    choice.port = BindListening(http, options.host, choice.askedPort);
    // Only a port that is in use is left for another: any other failure (an
    // address not of this machine) would fail on every port.
    if (choice.port < 0 && !options.port && PortIsInUse(options.host, choice.askedPort)) {
        choice.port = BindListening(http, options.host, 0);
        choice.fellBack = choice.port >= 0;
    }
    return choice;
}

std::string ListeningFailure(const ServerOptions& options, const ListeningChoice& choice) {
    if (choice.askedPort != 0 && !choice.fellBack && PortIsInUse(options.host, choice.askedPort)) {
        return "kestrove-devserver: port " + std::to_string(choice.askedPort) + " on " +
               options.host +
               " is in use; stop the program that listens there, or give another port with "
               "--port (0 picks a free one)\n";
    }
    return "kestrove-devserver: cannot listen on " + options.host + " port " +
           std::to_string(choice.askedPort) +
           "; give --host an address of this machine, or another --port\n";
}

}  // namespace kestrove::devserver
