// Sockets held open while it lives, as a game's process may hold them (its own,
// a library's). Natively the process may first hold as many files as the
// system lets it, so that the numbers of all sockets made afterwards lie past
// the 1 024 a wait with select() can watch; Windows numbers its sockets
// otherwise, and its select() takes any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

class HeldSockets {
public:
    // As many as it can, up to `count`.
    explicit HeldSockets(std::size_t count);
    ~HeldSockets();
    HeldSockets(const HeldSockets&) = delete;
    HeldSockets& operator=(const HeldSockets&) = delete;

    std::size_t Count() const { return sockets.size(); }

private:
    std::vector<std::uintptr_t> sockets;
};

}  // namespace test_support
