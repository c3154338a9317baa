// While one lives, this process has no descriptor left to open (POSIX): its
// limit of open files is lowered to at most 4 096 and every number below it
// is taken. Nothing else in the process can open a file or a socket meanwhile,
// so it lives only around the one call that is to meet the shortage.
#pragma once

#include <sys/resource.h>

#include <vector>

namespace test_support {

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
