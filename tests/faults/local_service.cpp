/*
 * Runs the local server as a child process and talks to it over HTTP on 127.0.0.1. The fault and
 * request-log methods go through Call, which turns a missing answer or a status other than 200
 * into an exception, so they use the parsed JSON directly. A test with its own secrets calls
 * DemoSeedWith first and passes the returned path to the constructor.
 */
#include "tests/faults/local_service.h"

#include <signal.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include <httplib.h>

namespace reliability {

const char* E2eModulePath() {
    return KESTROVE_E2E_MODULE_PATH;
}

const char* DemoSeedPath() {
    return KESTROVE_DEMO_SEED;
}

int TestPort() {
    return KESTROVE_TEST_PORT;
}

std::string DemoSeedWith(const std::string& directory, const std::string& privateKey,
                         const std::string& aliceToken) {
    nlohmann::json seed = nlohmann::json::parse(std::ifstream(DemoSeedPath()));
    // Only the first game's key changes; other games and users not named Alice keep the seed's
    // values.
    seed["games"][0]["private_key"] = privateKey;
    for (nlohmann::json& user : seed["users"]) {
        if (user["username"] == "Alice") {
            user["token"] = aliceToken;
        }
    }
    const std::string path = directory + "/seed.json";
    // The temporary stream closes when this statement ends, so the file is written out before its
    // path is returned.
    std::ofstream(path) << seed.dump();
    return path;
}

LocalService::LocalService() : LocalService(DemoSeedPath()) {}

LocalService::LocalService(const std::string& seedPath)
    : server_(KESTROVE_DEVSERVER_PROGRAM, seedPath, TestPort(), test_support::LaterOutput::Kept) {}

void LocalService::Stop() {
    server_.Stop(SIGTERM);
}

nlohmann::json LocalService::Call(const char* method, const std::string& path,
                                  const std::string& body) {
    httplib::Client client("127.0.0.1", TestPort());
    // Seconds, then microseconds: a read that waits longer than a minute ends as "no answer".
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
    // The count is read before the clock, so a guard of 0 still gives true when the queue is
    // already empty.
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
