// Counts the program's allocations through operator new, the loaded module's
// included: a program that links this exports its own operator new and delete,
// which the module binds to. Every form of them that the libraries call is
// replaced, so that each allocation and its release are malloc and free, as a
// sanitizer expects of a pair; aligned forms stay the library's, pair and all.
// Under ThreadSanitizer it counts every heap allocation, through the
// sanitizer's own hook.
#pragma once

#include <cstdint>

namespace test_support {

// Allocations of every thread so far.
std::uint64_t AllocationsSoFar();

}  // namespace test_support
