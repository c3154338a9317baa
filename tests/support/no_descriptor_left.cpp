/*
 * Duplicates standard error until dup() fails, after lowering the soft limit to bound the number
 * of calls; the destructor closes the copies and restores the limit.
 */
#include "tests/support/no_descriptor_left.h"

#include <unistd.h>

#include <algorithm>

namespace test_support {

NoDescriptorLeft::NoDescriptorLeft() {
    getrlimit(RLIMIT_NOFILE, &before);
    rlimit tight = before;
    tight.rlim_cur = std::min<rlim_t>(before.rlim_cur, 4096);
    setrlimit(RLIMIT_NOFILE, &tight);
    for (int held = 0; (held = dup(STDERR_FILENO)) >= 0;)
        taken.push_back(held);
}

NoDescriptorLeft::~NoDescriptorLeft() {
    for (const int held : taken)
        close(held);
    setrlimit(RLIMIT_NOFILE, &before);
}

}  // namespace test_support
