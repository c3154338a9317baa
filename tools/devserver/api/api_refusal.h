// A refusal of the service: the request is answered with success "false" and
// this message, and whatever the request had written is rolled back. Where
// the message cannot say what was wrong, the explanation tells the developer
// (the request log and the console show it; the answer never holds it).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace kestrove::devserver {

class ApiRefusal : public std::runtime_error {
public:
    explicit ApiRefusal(const std::string& message, std::string explanation = "")
        : std::runtime_error(message), explanation_(std::move(explanation)) {}

    const std::string& Explanation() const { return explanation_; }

private:
    std::string explanation_;
};

}  // namespace kestrove::devserver
