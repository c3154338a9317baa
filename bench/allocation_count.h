// Counts the process's calls of operator new, the module's included: the
// programs that link this export their operator new (bench/exports.list), so
// the module, which takes the C++ library from the system, allocates through
// it.
#pragma once

#include <cstdint>

namespace bench {

// The calling thread's allocations so far.
std::uint64_t AllocationsSoFar();

}  // namespace bench
