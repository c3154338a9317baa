// One line per request on the standard output, for the developer watching the
// terminal: time, number, resource, player, signature verdict, and success or
// the service's message, with what the message cannot say when the service
// knows it (an unknown player told from a wrong token, the games it holds).
//
// The token never appears: the line shows the path without its query and the
// player's name only. Control characters are escaped, so that a request cannot
// drive the terminal. A line that the output cannot take at once is counted
// and dropped rather than holding up the request: a console that nobody reads
// (a pipe left full) must never stop the service.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "tools/devserver/dev/request_log.h"

namespace kestrove::devserver {

// "14:02:11 #3 scores/add player Alice, signature valid -> success", in local time.
std::string ConsoleLine(std::uint64_t number, const LoggedRequest& request);

class ConsoleLog {
public:
    explicit ConsoleLog(int fd) : fd_(fd) {}
    void Write(std::uint64_t number, const LoggedRequest& request);
    // "14:02:11 TEXT", for a request that is not one of the service's, such as
    // a refused one; `text` is shown as ConsoleLine shows what came in.
    void Note(std::int64_t timeMs, const std::string& text);

private:
    void Emit(const std::string& line);

    std::mutex mutex_;  // keeps lines whole and guards dropped_
    const int fd_;
    std::uint64_t dropped_ = 0;
};

}  // namespace kestrove::devserver
