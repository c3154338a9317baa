#include "tools/devserver/server/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrove::devserver {

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    // glibc maps blocks from 128 KiB on of their own, but raises that bound
    // to the largest block freed so far (up to 32 MiB): after one large
    // request, the next ones come from its heaps, which a thread each keeps.
    // A fixed bound keeps them mapped, and unmapped as soon as they are freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace kestrove::devserver
