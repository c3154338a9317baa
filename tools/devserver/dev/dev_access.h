// Who may use the developer endpoints. They show every token and private key
// and change the store, and a web page in the developer's own browser is
// hostile input: a page of another site can send requests to them (though not
// read the answers), and a page whose name comes to resolve to this machine
// (DNS rebinding) can read the answers as its own. So every request must name
// the service in its Host field and, when it has an Origin, come from the
// address it was sent to; and a change (any method but GET and HEAD) must come
// as JSON, which neither a form nor a script of another site can send unasked.
#pragma once

#include <httplib.h>

#include <string>

#include "tools/devserver/dev/console_log.h"
#include "tools/devserver/dev/server_facts.h"

namespace kestrove::devserver {

class DevAccess {
public:
    // `facts` and `console` (null: no console) must outlive it.
    DevAccess(const ServerFacts& facts, ConsoleLog* console) : facts_(facts), console_(console) {}

    // False, with the refusal (403) answered and noted on the console, for a
    // Host that is not one of the service's names or a foreign Origin.
    bool AdmitsSender(const httplib::Request& request, httplib::Response& response) const;
    // False, with the refusal (415) answered and noted, for a change whose
    // body is not declared as JSON.
    bool AdmitsChange(const httplib::Request& request, httplib::Response& response) const;

private:
    void Refuse(const httplib::Request& request, httplib::Response& response, int status,
                const std::string& problem) const;

    const ServerFacts& facts_;
    ConsoleLog* const console_;
};

// The header fields of every answer under /_dev/: no framing by other pages,
// nothing loaded from elsewhere, and no guessing of content types.
void AddDevAnswerHeaders(httplib::Response& response);

}  // namespace kestrove::devserver
