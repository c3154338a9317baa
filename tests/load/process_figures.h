// Figures of this process that the load tests report: its live threads and
// the peak of its resident memory.
#pragma once

#include <cstddef>

namespace reliability {

// Threads of this process now alive.
std::size_t LiveThreadCount();
// The most resident memory this process has held so far, in kilobytes.
std::size_t PeakResidentKilobytes();
// Lets this process hold as many open files as the system allows it: a
// thousand requests at once each hold a socket.
void RaiseOpenFileLimit();

}  // namespace reliability
