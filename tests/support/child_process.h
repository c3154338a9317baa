// Programs that tests run as a user would: a command run to its end with its
// output captured, and a server left running in the background while a test
// talks to it. POSIX only, like the rest of the test suite.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// Runs `args` (program first) in `workingDirectory` (empty: the test's own)
// and waits for it. A program still running after `guard` is killed and
// reported with status -1: the guard only keeps a broken run from hanging the
// test run.
ProgramRun RunProgram(const std::vector<std::string>& args,
                      const std::string& workingDirectory = {},
                      std::chrono::seconds guard = std::chrono::seconds(240));

// Waits for the program `pid` up to `guard`, then kills it (and sets
// `killed`); its exit status, or -1 when it ended by a signal or was killed.
int WaitFor(pid_t pid, std::chrono::steady_clock::duration guard, bool* killed = nullptr);

// A program started in the background (`args`, program first) that announces
// it is ready with its first line of standard output. Its output stays
// connected until it is stopped, so a later line never meets a closed pipe;
// after the first line it is either kept, for the test to read, or left unread
// (a console nobody reads).
enum class LaterOutput { LeftUnread, Kept };

class BackgroundProgram {
public:
    // Waits for the first line; throws std::runtime_error, naming what was
    // read, when the program cannot start or ends or stays silent past `guard`.
    explicit BackgroundProgram(const std::vector<std::string>& args,
                               std::chrono::seconds guard = std::chrono::seconds(30),
                               LaterOutput later = LaterOutput::LeftUnread);
    ~BackgroundProgram();  // Stop(SIGTERM)
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // The first line, without its line break.
    const std::string& FirstLine() const { return firstLine_; }
    // With LaterOutput::Kept, what the program has printed after its first
    // line so far; everything it printed once it has been stopped.
    std::string LaterLines() const;
    // Sends `signal` and waits for the program (killing it if it has not ended
    // after a generous guard); its exit status, or -1 when it ended by a
    // signal. Later calls return -1.
    int Stop(int signal);

private:
    pid_t pid_ = -1;
    int output_ = -1;  // read end of the program's standard output
    std::string firstLine_;
    mutable std::mutex laterMutex_;
    std::string later_;   // guarded by laterMutex_
    std::thread keeper_;  // reads the output after the first line, when kept
};

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    // Writes `text` to `name` inside the directory; returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace test_support
