/*
 * Keeps one running count for the whole process, raised by each counted allocation and never
 * lowered, so a caller measures a stretch of code by subtracting two readings. Exactly one way of
 * counting is compiled in: a hook registered with the sanitizer, or replacements of operator new
 * and delete built on malloc and free.
 */
#include "tests/host/counted_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

// ThreadSanitizer's runtime defines operator new and delete in the same
// object as forms this file leaves alone, so the two cannot both be linked;
// there the sanitizer's own allocation hook counts instead.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTROVE_COUNT_THROUGH_SANITIZER_HOOK 1
#endif
#endif

#ifdef KESTROVE_COUNT_THROUGH_SANITIZER_HOOK
#include <sanitizer/allocator_interface.h>
#endif

namespace test_support {
namespace {

// Constant-initialized, so it is ready before any dynamic initializer allocates.
std::atomic<std::uint64_t> allocations{0};

}  // namespace

std::uint64_t AllocationsSoFar() {
    return allocations.load();
}

}  // namespace test_support

#ifdef KESTROVE_COUNT_THROUGH_SANITIZER_HOOK

namespace {

void CountAllocation(const volatile void*, std::size_t) {
    // Relaxed order is enough: the increment is still atomic, so none is lost between threads, and
    // no other data is published through the count.
    test_support::allocations.fetch_add(1, std::memory_order_relaxed);
}

void IgnoreRelease(const volatile void*) {}

// The variable exists to make the call run during static initialization; allocations made before
// it are not counted.
[[maybe_unused]] const int kHooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreRelease);

}  // namespace

#else

namespace {

void* Allocate(std::size_t size) noexcept {
    test_support::allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which AllocateOrThrow would take for exhausted memory, so a
    // request for 0 bytes asks for 1.
    return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* memory = Allocate(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
// Called when a constructor throws inside a `new (std::nothrow)` expression.
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

#endif
