/*
 * Takes the process's figures from Linux's /proc and lifts its descriptor limit; the functions
 * share no state, and a /proc entry that cannot be opened gives zero.
 */
#include "tests/load/process_figures.h"

#include <dirent.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace reliability {

std::size_t LiveThreadCount() {
    std::size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.') {
                ++count;
            }
        }
        closedir(tasks);
    }
    return count;
}

std::size_t PeakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // For "VmHWM:  5120 kB", substr(6) drops the label, and stoul skips the blanks and stops
        // at the unit, giving 5120.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoul(line.substr(6));
        }
    }
    return 0;
}

void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace reliability
