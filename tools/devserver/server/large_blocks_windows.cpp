#include "tools/devserver/server/large_blocks.h"

namespace kestrove::devserver {

void ReturnLargeBlocksWhenFreed() {
    // The Windows heap already gives each block past its bound (about half a
    // mebibyte, a mebibyte in a 64-bit process) virtual memory of its own, and
    // returns it when the block is freed.
}

}  // namespace kestrove::devserver
