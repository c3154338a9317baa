/*
 * Starts other programs for the end-to-end tests and cleans up after them. RunProgram runs one to
 * its end, with its output captured in files of a ScratchDirectory, and kills it when the guard
 * time runs out. Devserver keeps a server running for as long as the object lives, and its
 * constructor returns only once the server has announced that it listens. Both build their
 * argument arrays with Argv and reap their child with waitpid, so no zombie process remains.
 */
#include "tests/e2e/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The result points into the strings of args, so args must stay alive and unchanged until the
// spawn call has returned. The closing null pointer marks the end of the array for the new
// program.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& workingDirectory,
                      std::chrono::seconds guard) {
    // Output goes to files rather than pipes, so a child that writes a lot cannot block on a full
    // pipe while this function only polls for its end. The directory is removed on return, after
    // the files have been read.
    ScratchDirectory captured;
    const std::string outPath = captured.path() + "/out";
    const std::string errPath = captured.path() + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child carries out these actions in the order added, before it starts the program, so a
    // relative program path is resolved from workingDirectory.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    std::vector<std::string> copy = args;
    std::vector<char*> argv = Argv(copy);
    pid_t pid = -1;
    // Uses argv[0] as a path without searching PATH, so args must hold at least the program.
    // Errors come back as the return value.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) {
        run.err = "cannot start " + args[0];
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + guard;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon; it also makes the
            // captured output final before it is read.
            waitpid(pid, &status, 0);
            run.out = ReadFile(outPath);
            run.err = ReadFile(errPath) + "\n(killed after the guard ran out)";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An exit code is passed on as it is; a child ended by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

Devserver::Devserver(const std::string& program, const std::string& seed, int port) {
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("cannot make a pipe for kestrove-devserver");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    std::vector<std::string> args = {program,      "--memory",  "--seed", seed,
                                     "--host",     "127.0.0.1", "--port", std::to_string(port),
                                     "--base-url", address};
    std::vector<char*> argv = Argv(args);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end. Otherwise fgets below would never see the
    // end of the pipe if the server exits without printing a line.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
    // Its first line comes once the port is bound. The pipe stays open while
    // it runs, so later lines never meet a closed pipe.
    output_ = fdopen(output[0], "r");
    char line[512] = {};
    const bool listening = output_ != nullptr &&
                           std::fgets(line, sizeof line, output_) != nullptr &&
                           std::string(line).find("listening") != std::string::npos;
    // A constructor that throws gets no destructor call, so the child has to be stopped and reaped
    // here.
    if (!listening) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("kestrove-devserver did not start on " + address +
                                 " (is the port taken?): " + line);
    }
}

Devserver::~Devserver() {
    // The test matters because kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waits before the pipe is closed, so the server can still print while it shuts down.
        waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr) {
        std::fclose(output_);
    }
}

ScratchDirectory::ScratchDirectory() {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("kestrove-e2e-" + std::to_string(entropy()) + "-" +
                                         std::to_string(counter.fetch_add(1)));
        std::error_code error;
        // Returns false for a directory that already exists, so only a newly made one is adopted
        // and later deleted. The random number separates processes and the counter separates
        // objects within one.
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
        }
    }
    if (path_.empty()) {
        throw std::runtime_error("cannot make a scratch directory");
    }
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code error;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, error);
}

// Replaces an existing file. A name such as "game/a.game" needs its subdirectory to exist already.
std::string ScratchDirectory::Write(const std::string& name, const std::string& text) const {
    const std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace e2e
