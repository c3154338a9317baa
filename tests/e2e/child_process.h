// Programs the end-to-end tests run as the user would: kestrove-host with its
// output captured, and kestrove-devserver in the background for one test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace e2e {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// Runs `args` (program first) in `workingDirectory` and waits for it; a
// program still running after `guard` is killed (status -1). The guard only
// keeps a broken run from hanging the test run.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& workingDirectory,
                      std::chrono::seconds guard = std::chrono::seconds(240));

// kestrove-devserver on 127.0.0.1:`port`, in memory, with `seed`, signing
// with the base URL the end-to-end module uses.
class Devserver {
public:
    // Waits until it listens; throws std::runtime_error when it does not come up.
    Devserver(const std::string& program, const std::string& seed, int port);
    ~Devserver();  // SIGTERM, then waits for it
    Devserver(const Devserver&) = delete;
    Devserver& operator=(const Devserver&) = delete;

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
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

std::string ReadFile(const std::string& path);

}  // namespace e2e
