/*
 * Reads this process's memory figures from Linux's /proc text files and adjusts two process
 * settings. The size getters share one line scan and differ only in the label they pass; each call
 * opens the file anew, so nothing is cached between calls.
 */
#include "bench/process_memory.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {
namespace {

// The label includes its colon, so strtoull starts right behind it, skips the blanks and stops at
// the unit: "VmRSS:    5124 kB" gives 5124.
std::size_t StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtoull(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return 0;
}

}  // namespace

std::size_t ResidentKilobytes() {
    return StatusKilobytes("VmRSS:");
}

std::size_t PeakResidentKilobytes() {
    return StatusKilobytes("VmHWM:");
}

std::size_t VirtualKilobytes() {
    return StatusKilobytes("VmSize:");
}

std::size_t PeakVirtualKilobytes() {
    return StatusKilobytes("VmPeak:");
}

bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Pushes the buffered text out now, so that a refused write shows in the stream state returned
    // below.
    clear.flush();
    return static_cast<bool>(clear);
}

void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace bench
