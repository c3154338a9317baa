#include "tests/faults/local_service.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include <httplib.h>

extern char** environ;

namespace reliability {

const char* E2eModulePath() {
    return KESTROVE_E2E_MODULE_PATH;
}

int TestPort() {
    return KESTROVE_TEST_PORT;
}

LocalService::LocalService() {
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("cannot make a pipe for kestrove-devserver");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    std::vector<std::string> args = {
        KESTROVE_DEVSERVER_PROGRAM, "--memory", "--seed",
        KESTROVE_DEMO_SEED,         "--port",   std::to_string(TestPort())};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
    // The first line comes once the port is bound, so reading it is the wait.
    // The pipe stays open while the server runs, so a later line never meets
    // a closed pipe.
    output_ = fdopen(output[0], "r");
    char line[512] = {};
    const bool listening = output_ != nullptr &&
                           std::fgets(line, sizeof line, output_) != nullptr &&
                           std::string(line).find("listening") != std::string::npos;
    if (!listening) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (output_ != nullptr) {
            std::fclose(output_);
        }
        throw std::runtime_error("kestrove-devserver did not start on port " +
                                 std::to_string(TestPort()) + ": " + line);
    }
}

LocalService::~LocalService() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr) {
        std::fclose(output_);
    }
}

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
