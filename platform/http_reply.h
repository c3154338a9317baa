// What a server answered to one HTTP request, whichever client brought it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpReply {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

}  // namespace platform
