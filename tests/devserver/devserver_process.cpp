#include "tests/devserver/devserver_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace devserver_test {

namespace {

// Failure guards only: a healthy server starts and stops in well under a second.
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kStopLimit = std::chrono::seconds(60);

pid_t Spawn(const std::vector<std::string>& args, int& readEnd) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);

    std::vector<std::string> all = {DevServerBinary()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, DevServerBinary(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + std::string(DevServerBinary()));
    }
    readEnd = pipeEnds[0];
    return pid;
}

// Waits for `pid` up to `limit`; the exit status, or -1.
int WaitFor(pid_t pid, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

const char* DevServerBinary() {
    return KESTROVE_DEVSERVER;
}
const char* TestSeedPath() {
    return DEVSERVER_TEST_SEED;
}

DevServerProcess::DevServerProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = Spawn(all, output_);

    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    char c = 0;
    while (c != '\n') {
        pollfd ready{output_, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
            read(output_, &c, 1) != 1) {
            Stop(SIGKILL);
            ADD_FAILURE() << "kestrove-devserver printed no address line; got: " << line_;
            throw std::runtime_error("devserver did not start");
        }
        if (c != '\n') {
            line_ += c;
        }
    }
    // "kestrove-devserver listening on http://127.0.0.1:PORT", maybe followed by a note.
    const std::string address = line_.substr(0, line_.find(' ', line_.find("http://")));
    try {
        port_ = std::stoi(address.substr(address.rfind(':') + 1));
    } catch (const std::exception&) {
        Stop(SIGKILL);
        ADD_FAILURE() << "no port in the address line: " << line_;
        throw;
    }
}

DevServerProcess::~DevServerProcess() {
    Stop(SIGTERM);
}

int DevServerProcess::Stop(int signal) {
    if (pid_ < 0) {
        return -1;
    }
    kill(pid_, signal);
    const int status = WaitFor(pid_, kStopLimit);
    pid_ = -1;
    close(output_);
    output_ = -1;
    return status;
}

int RunDevServerToEnd(const std::vector<std::string>& args, std::string& output) {
    int readEnd = -1;
    const pid_t pid = Spawn(args, readEnd);
    char buffer[4096];
    ssize_t got;
    while ((got = read(readEnd, buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(readEnd);
    return WaitFor(pid, kStopLimit);
}

}  // namespace devserver_test
