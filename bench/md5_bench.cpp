// MD5 of 1 MiB, beside the system's md5sum. md5sum is a program of its own,
// whose start-up alone costs more than hashing 1 MiB, so its throughput is
// taken from a 64 MiB file in the page cache, less its run on an empty file:
//   Md5OneMiB          our digest of 1 MiB in memory
//   Md5sumProgram/0    md5sum of an empty file (its start-up)
//   Md5sumProgram/64   md5sum of a 64 MiB file
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "md5/md5.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMiB = 1u << 20;

std::string RandomBytes(std::size_t size) {
    std::mt19937_64 generator(20240611);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    return bytes;
}

void Md5OneMiB(benchmark::State& state) {
    const std::string data = RandomBytes(kMiB);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kestrove::Md5Hex(data));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMiB);
}

// The input file, written once and removed at exit.
class InputFile {
public:
    explicit InputFile(std::size_t mebibytes) {
        path_ =
            (std::filesystem::temp_directory_path() /
             ("kestrove-bench-md5-" + std::to_string(mebibytes) + "-" + std::to_string(::getpid())))
                .string();
        std::ofstream out(path_, std::ios::binary);
        const std::string block = RandomBytes(kMiB);
        for (std::size_t i = 0; i < mebibytes; ++i) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    ~InputFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs md5sum on `path` with its output thrown away; false when it fails.
bool RunMd5sum(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = "md5sum";
    char* argv[] = {program, const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Md5sumProgram(benchmark::State& state) {
    const auto mebibytes = static_cast<std::size_t>(state.range(0));
    const InputFile input(mebibytes);
    // The first run reads the file into the page cache.
    if (!RunMd5sum(input.path())) {
        state.SkipWithError("md5sum did not run");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool ran = RunMd5sum(input.path());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!ran) {
            state.SkipWithError("md5sum failed");
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(mebibytes * kMiB);
}

BENCHMARK(Md5OneMiB)->UseRealTime();
BENCHMARK(Md5sumProgram)->Arg(0)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
