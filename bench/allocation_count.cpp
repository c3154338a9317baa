#include "bench/allocation_count.h"

#include <cstdlib>
#include <new>

namespace bench {
namespace {

// Per thread, so that counting costs next to nothing and needs no lock.
thread_local std::uint64_t allocations = 0;

void* Allocate(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

std::uint64_t AllocationsSoFar() {
    return allocations;
}

}  // namespace bench

// The library's operator delete frees with free(), which fits these.
void* operator new(std::size_t size) {
    return bench::Allocate(size);
}

void* operator new[](std::size_t size) {
    return bench::Allocate(size);
}
