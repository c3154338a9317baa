// Memory and file figures of this process, for the load benchmarks.
#pragma once

#include <cstddef>

namespace bench {

// Resident memory now, and its peak since the start or the last reset, in
// kilobytes (0 when the system does not tell).
std::size_t ResidentKilobytes();
std::size_t PeakResidentKilobytes();
// Address space reserved now, and its peak since the start, in kilobytes.
std::size_t VirtualKilobytes();
std::size_t PeakVirtualKilobytes();
// Starts the peak afresh at the present resident size; false when the system
// does not allow it, and the peak then counts from the process's start.
bool ResetPeakResident();

// A thousand requests at once each hold a socket.
void RaiseOpenFileLimit();

}  // namespace bench
