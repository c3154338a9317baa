// The memory of a large request goes back to the system once it is answered.
// A request may bring megabytes (a request line of 4 MiB, a body of 4 MiB)
// that its worker copies a few times while it answers; an allocator that
// keeps such blocks for reuse would hold, after a burst of large requests,
// several times what the budgets let in at once.
#pragma once

namespace kestrove::devserver {

// Once per process, before the first request: large blocks are the system's
// own, made for each allocation and returned when it is freed.
void ReturnLargeBlocksWhenFreed();

}  // namespace kestrove::devserver
