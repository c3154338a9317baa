/*
 * Spawns the server with its standard output on a pipe and takes the first line read from it as
 * the sign that it is ready. The object then owns both the child and the read end of the pipe
 * until its destructor stops the one and closes the other.
 */
#include "devserver_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace game_test {

DevserverProcess::DevserverProcess(const std::string& program, const std::string& seed, int port) {
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("cannot make a pipe for the devserver");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // File actions run in the order added: the child closes the original pipe ends only after
    // standard output has become a copy of the write end.
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    const std::string portText = std::to_string(port);
    std::vector<std::string> args = {program, "--memory", "--seed", seed, "--port", portText};
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must stay unchanged until posix_spawn
    // returns.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, fgets would never see end of file from a child that exits
    // without a line, and would block for good.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
    // The banner is written once the port is bound; reading it is the wait.
    // The pipe stays open until the server is stopped, so that a later line
    // from it never meets a closed pipe.
    output_ = fdopen(output[0], "r");
    // Zeroed so that the banner is an empty string when nothing could be read.
    char line[512] = {};
    const bool listening = output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr;
    banner_ = line;
    if (!listening || banner_.find("listening") == std::string::npos) {
        // The destructor does not run for a constructor that throws, so the child is stopped and
        // reaped here.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (output_ != nullptr) {
            std::fclose(output_);
        }
        throw std::runtime_error("the devserver did not start on port " + portText + ": " +
                                 banner_);
    }
}

DevserverProcess::~DevserverProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (output_ != nullptr) {
        std::fclose(output_);
    }
}

}  // namespace game_test
