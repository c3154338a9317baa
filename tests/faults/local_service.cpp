#include "tests/faults/local_service.h"

#include <stdexcept>
#include <thread>

#include <httplib.h>

namespace reliability {

const char* E2eModulePath() {
    return KESTROVE_E2E_MODULE_PATH;
}

int TestPort() {
    return KESTROVE_TEST_PORT;
}

LocalService::LocalService()
    : server_(KESTROVE_DEVSERVER_PROGRAM, KESTROVE_DEMO_SEED, TestPort()) {}

nlohmann::json LocalService::Call(const char* method, const std::string& path,
                                  const std::string& body) {
    httplib::Client client("127.0.0.1", TestPort());
    client.set_read_timeout(60, 0);
    const httplib::Result result = std::string(method) == "POST"
                                       ? client.Post(path.c_str(), body, "application/json")
                                       : client.Get(path.c_str());
    if (!result) {
        throw std::runtime_error(std::string(method) + " " + path + ": no answer");
    }
    if (result->status != 200) {
        throw std::runtime_error(std::string(method) + " " + path + ": " + result->body);
    }
    return nlohmann::json::parse(result->body);
}

void LocalService::QueueFault(const nlohmann::json& fault) {
    Call("POST", "/_dev/faults", fault.dump());
}

std::size_t LocalService::PendingFaults() {
    return Call("GET", "/_dev/faults", "")["pending"].get<std::size_t>();
}

bool LocalService::WaitUntilFaultsTaken(std::chrono::milliseconds guard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (PendingFaults() != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

nlohmann::json LocalService::Requests() {
    return Call("GET", "/_dev/requests", "");
}

}  // namespace reliability
