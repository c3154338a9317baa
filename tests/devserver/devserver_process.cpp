/*
 * Runs the server as a child process and finds out where it listens by reading what it prints. The
 * constructor sends both output streams to files in a scratch directory, then polls the output
 * file until two lines are there and takes the port from the first. Stop ends the child and waits
 * for it, and the destructor relies on it. RunDevServerToEnd is the separate path for runs that
 * are expected to exit by themselves.
 */
#include "tests/devserver/devserver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

// POSIX leaves this declaration to the program; posix_spawn hands it on, so the server inherits
// the test's environment.
extern char** environ;

namespace devserver_test {
namespace {

// Failure guards only: a healthy server starts and stops in well under a second.
constexpr auto kStartGuard = std::chrono::seconds(30);
constexpr auto kStopGuard = std::chrono::seconds(60);

}  // namespace

const char* DevServerBinary() {
    return KESTROVE_DEVSERVER;
}

const char* TestSeedPath() {
    return DEVSERVER_TEST_SEED;
}

DevServerProcess::DevServerProcess(const std::vector<std::string>& args) {
    std::vector<std::string> line = {DevServerBinary()};
    // Matches by prefix, so "--port=8080" counts as well as "--port".
    if (std::none_of(args.begin(), args.end(), [](const std::string& arg) {
            return arg.starts_with("--port") || arg.starts_with("--try-port");
        })) {
        line.insert(line.end(), {"--port", "0"});
    }
    line.insert(line.end(), args.begin(), args.end());
    // These pointers lead into the strings of line, which must not change or go away before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& arg : line) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (files_.path() + "/out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (files_.path() + "/err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Returns an error number instead of setting errno, and takes argv[0] as a path, without
    // searching PATH.
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Marks that there is no child, whatever the failed spawn left in pid_.
        pid_ = -1;
        throw std::runtime_error("cannot start kestrove-devserver");
    }

    const auto deadline = std::chrono::steady_clock::now() + kStartGuard;
    // The address line, then the start notes, which the server writes at once:
    // a test that reads the notes must not find only the first line.
    std::string output = Output();
    while (std::count(output.begin(), output.end(), '\n') < 2) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != 0 || std::chrono::steady_clock::now() > deadline) {
            Stop(SIGKILL);
            throw std::runtime_error("kestrove-devserver did not start: " + Output() + Errors());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        output = Output();
    }
    addressLine_ = output.substr(0, output.find('\n'));
    port_ = test_support::PortOf(addressLine_);
    if (port_ <= 0) {
        // A constructor that throws gets no destructor call, so the server has to be stopped here.
        Stop(SIGKILL);
        throw std::runtime_error("kestrove-devserver did not say where it listens: " + output);
    }
}

DevServerProcess::~DevServerProcess() {
    Stop(SIGTERM);
}

std::string DevServerProcess::Output() const {
    return test_support::ReadFile(files_.path() + "/out");
}

std::string DevServerProcess::Errors() const {
    return test_support::ReadFile(files_.path() + "/err");
}

int DevServerProcess::Stop(int signal) {
    // Makes a second Stop harmless: after a test's own Stop, the destructor's call ends here with
    // -1.
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, signal);
    const int status = test_support::WaitFor(pid_, kStopGuard);
    pid_ = -1;
    return status;
}

std::vector<std::string> TestServerOptions(const test_support::ServerCertificate* certificate) {
    std::vector<std::string> options = {"--memory", "--seed", TestSeedPath()};
    if (certificate) {
        options.insert(options.end(),
                       {"--tls-cert", certificate->certificate, "--tls-key", certificate->key});
    }
    return options;
}

// Adds no "--port 0", unlike the constructor: a caller that wants a free port passes it in args.
test_support::ProgramRun RunDevServerToEnd(const std::vector<std::string>& args,
                                           std::chrono::seconds guard) {
    std::vector<std::string> all = {DevServerBinary()};
    all.insert(all.end(), args.begin(), args.end());
    return test_support::RunProgram(all, {}, guard);
}

}  // namespace devserver_test
