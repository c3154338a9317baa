/*
 * Builds the path of a text file named after a host and port in the user's state folder:
 * "LocalHost" and 8080 give local-service-localhost-8080.txt.
 */
#include "platform/user_state.h"

#include <string>

namespace platform {

Outcome<WideString> LocalServiceAddressFile(std::string_view host, int port) {
    Outcome<WideString> directory = UserStateDirectory();
    if (!directory) {
        return directory;
    }
    std::string name = "local-service-";
    for (const char c : host) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
            name.push_back(c);
        } else if (c >= 'A' && c <= 'Z') {
            name.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            // Covers slashes and colons, so the host cannot add a path level: "::1" becomes "__1".
            name.push_back('_');
        }
    }
    name += '-';
    name += std::to_string(port);
    name += ".txt";
    // ASCII alone, so each byte is one code unit.
    directory->append(name.begin(), name.end());
    return directory;
}

}  // namespace platform
