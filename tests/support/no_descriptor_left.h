// While one lives, this process has no descriptor left to open (POSIX): its
// limit of open files is lowered to at most 4 096 and every number below it
// is taken. Nothing else in the process can open a file or a socket meanwhile,
// so it lives only around the one call that is to meet the shortage.
#pragma once

#include <sys/resource.h>

#include <vector>

namespace test_support {

// UndefinedBehaviorSanitizer checks the object of a virtual call through a pipe of its
// own the first time it meets its type, and with no descriptor left it reports the call
// as one on a broken object: a test of the shortage cannot run in that build.
#ifdef KESTROVE_SANITIZER_OPENS_DESCRIPTORS
inline constexpr bool kSanitizerNeedsDescriptors = true;
#else
inline constexpr bool kSanitizerNeedsDescriptors = false;
#endif

class NoDescriptorLeft {
public:
    NoDescriptorLeft();
    ~NoDescriptorLeft();
    NoDescriptorLeft(const NoDescriptorLeft&) = delete;
    NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

private:
    rlimit before{};
    std::vector<int> taken;
};

}  // namespace test_support
