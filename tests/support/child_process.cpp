/*
 * Runs programs through posix_spawn, either to their end with output captured in scratch files, or
 * in the background with standard output on a pipe. Both ways start the child with Spawn,
 * redirected by a SpawnActions, and reap it with WaitFor. BackgroundProgram reads the pipe until
 * the first line is whole and may then leave the read end to a keeper thread, which fills later_
 * under laterMutex_. Stop ends the child, joins that thread and closes the pipe, in this order.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

namespace fs = std::filesystem;

// Failure guard only: a healthy program stops in well under a second.
constexpr auto kStopGuard = std::chrono::seconds(60);

// Pairs init with destroy on every way out, exceptions included. A copy would destroy the same
// actions twice, hence no copying.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Starts `args`; -1 when it cannot be started.
pid_t Spawn(std::vector<std::string> args, SpawnActions& actions) {
    if (args.empty()) {
        return -1;
    }
    // The pointers lead into `args`, taken by value because posix_spawn wants writable strings;
    // they stay valid until the call returns.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be a path to the program. The
    // child gets the test's own environment.
    if (posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

}  // namespace

int WaitFor(pid_t pid, std::chrono::steady_clock::duration guard, bool* killed) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child still runs, which allows a deadline that
    // waitpid itself lacks.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends; it also reaps the child, which
            // would otherwise stay a zombie.
            waitpid(pid, &status, 0);
            if (killed != nullptr) {
                *killed = true;
            }
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& workingDirectory,
                      std::chrono::seconds guard) {
    // Files rather than pipes: nothing has to drain them while the program runs.
    ScratchDirectory captured;
    const std::string outPath = captured.path() + "/out";
    const std::string errPath = captured.path() + "/err";
    SpawnActions actions;
    // The child opens both files itself before the program starts, so the test process holds no
    // descriptor for them.
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingDirectory.empty()) {
        // File actions run in the order they were added, and before the program is loaded: a
        // relative program path is looked up from this directory.
        posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str());
    }
    ProgramRun run;
    const pid_t pid = Spawn(args, actions);
    if (pid < 0) {
        run.err = "cannot start " + (args.empty() ? std::string("nothing") : args[0]);
        return run;
    }
    bool killed = false;
    run.status = WaitFor(pid, guard, &killed);
    // Read only after the program has ended, and before `captured` goes and takes the files with
    // it.
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    if (killed) {
        run.err += "\n(killed after the guard ran out)";
    }
    return run;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& args,
                                     std::chrono::seconds guard, LaterOutput later) {
    int ends[2];
    // O_CLOEXEC closes both ends in the child when the program is loaded; the duplicate made by
    // dup2 does not inherit the flag, so standard output stays open.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), ends[1], STDOUT_FILENO);
    pid_ = Spawn(args, actions);
    // While this process held a write end, reading would never meet the end of the pipe, and the
    // keeper thread could not finish.
    close(ends[1]);
    output_ = ends[0];
    const std::string name = args.empty() ? std::string("nothing") : args[0];
    if (pid_ < 0) {
        // The destructor does not run for a constructor that throws, so the read end is closed
        // through Stop here; with pid_ at -1 no signal is sent.
        Stop(SIGKILL);
        throw std::runtime_error("cannot start " + name);
    }
    const auto deadline = std::chrono::steady_clock::now() + guard;
    char c = 0;
    // Reads single bytes so that nothing after the line break is taken from the pipe. The time
    // left is worked out anew for each byte, so the guard covers the whole line.
    while (c != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{output_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
            read(output_, &c, 1) != 1) {
            Stop(SIGKILL);
            throw std::runtime_error(name + " did not say it was ready; it wrote: " + firstLine_);
        }
        if (c != '\n') {
            firstLine_ += c;
        }
    }
    if (later == LaterOutput::Kept) {
        // Until the program ends and the pipe with it; Stop waits for that.
        keeper_ = std::thread([this] {
            char piece[4096];
            ssize_t got = 0;
            // Reading happens outside the lock, so LaterLines does not wait on a silent program.
            // An interrupted read appends nothing and goes round again; 0 marks the end of the
            // pipe.
            while ((got = read(output_, piece, sizeof piece)) > 0 || (got < 0 && errno == EINTR)) {
                std::lock_guard lock(laterMutex_);
                later_.append(piece, got > 0 ? static_cast<std::size_t>(got) : 0);
            }
        });
    }
}

std::string BackgroundProgram::LaterLines() const {
    std::lock_guard lock(laterMutex_);
    return later_;
}

BackgroundProgram::~BackgroundProgram() {
    Stop(SIGTERM);
}

// The child has to end before the join, since its end of the pipe is what keeps the keeper
// reading, and the join comes before the close, so no thread reads a closed descriptor. Resetting
// pid_ and output_ leaves a second call, such as the destructor's, nothing to do.
int BackgroundProgram::Stop(int signal) {
    int status = -1;
    if (pid_ > 0) {
        kill(pid_, signal);
        status = WaitFor(pid_, kStopGuard);
        pid_ = -1;
    }
    if (keeper_.joinable()) {
        keeper_.join();
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    return status;
}

ScratchDirectory::ScratchDirectory() {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("kestrove-test-" + std::to_string(entropy()) + "-" +
                                         std::to_string(counter.fetch_add(1)));
        std::error_code error;
        // An existing directory yields false, so the one kept was made by this object. The counter
        // keeps names apart within the process even if the random numbers repeat.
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
    fs::remove_all(path_, error);
}

std::string ScratchDirectory::Write(const std::string& name, const std::string& text) const {
    const std::string path = path_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace test_support
