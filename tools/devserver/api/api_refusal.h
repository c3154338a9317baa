// A refusal of the service: the request is answered with success "false" and
// this message, and whatever the request had written is rolled back.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrove::devserver {

class ApiRefusal : public std::runtime_error {
public:
    explicit ApiRefusal(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kestrove::devserver
