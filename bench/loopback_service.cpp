/*
 * Runs the benchmark server as a child process and talks to it over HTTP. The constructor checks
 * that the port is silent, spawns the server and polls until it answers. pid_ is positive only
 * while a child is still to be stopped and reaped, so a second Stop does nothing.
 */
#include "bench/loopback_service.h"

#include <httplib.h>

#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace bench {
namespace {

constexpr const char* kHost = "127.0.0.1";

bool Answers() {
    httplib::Client client(kHost, LoopbackService::Port());
    client.set_connection_timeout(std::chrono::milliseconds(200));
    const httplib::Result result = client.Get("/_bench/last-target");
    return result && result->status == 200;
}

}  // namespace

int LoopbackService::Port() {
    return KESTROVE_BENCH_PORT;
}

LoopbackService::LoopbackService() {
    // An older server on this port would answer the polls below in place of the child, so it is
    // ruled out before spawning.
    if (Answers()) {
        throw std::runtime_error("a server already answers on port " + std::to_string(Port()) +
                                 "; stop it first");
    }
    const std::string program = KESTROVE_BENCH_SERVER_PROGRAM;
    const std::string port = std::to_string(Port());
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(port.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Answers()) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs. Getting pid_ back means it has
        // ended and been reaped, so the ID is dropped and never signalled.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("kestrove-bench-server stopped before it answered");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The destructor does not run when the constructor throws, so the child is stopped
            // here.
            Stop();
            throw std::runtime_error("kestrove-bench-server does not answer");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

LoopbackService::~LoopbackService() {
    Stop();
}

void LoopbackService::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

std::string LoopbackService::LastTarget() const {
    httplib::Client client(kHost, Port());
    const httplib::Result result = client.Get("/_bench/last-target");
    return result && result->status == 200 ? result->body : std::string();
}

bool BareGet(const std::string& target, std::string* body) {
    httplib::Client client(kHost, LoopbackService::Port());
    httplib::Result result = client.Get(target);
    // On failure the caller's string keeps its old contents.
    if (!result || result->status != 200 || result->body.empty()) {
        return false;
    }
    if (body != nullptr) {
        *body = std::move(result->body);
    }
    return true;
}

}  // namespace bench
