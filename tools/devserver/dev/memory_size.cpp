#include "tools/devserver/dev/memory_size.h"

namespace kestrove::devserver {

namespace {

// Blocks from this size on may be mapped from the system in whole pages.
constexpr std::uint64_t kLargeBlock = 128 * 1024;
constexpr std::uint64_t kPageSize = 4096;

}  // namespace

std::uint64_t MemoryOf(const std::string& text) {
    if (text.capacity() < sizeof(std::string)) {
        return 0;
    }
    const std::uint64_t block = text.capacity() + 1 + kBlockCost;
    return block < kLargeBlock ? block : (block + kPageSize - 1) / kPageSize * kPageSize;
}

std::uint64_t MemoryOf(const nlohmann::json& value) {
    std::uint64_t bytes = 0;
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            bytes =
                sizeof(std::string) + kBlockCost + MemoryOf(value.get_ref<const std::string&>());
            break;
        case nlohmann::json::value_t::object:
            bytes = sizeof(nlohmann::json::object_t) + kBlockCost;
            for (const auto& [key, member] : value.items()) {
                // A node of the map: its links, its key and its value.
                bytes += 4 * sizeof(void*) + kBlockCost + sizeof(nlohmann::json) +
                         sizeof(std::string) + MemoryOf(key) + MemoryOf(member);
            }
            break;
        case nlohmann::json::value_t::array:
            bytes = sizeof(nlohmann::json::array_t) + kBlockCost;
            for (const nlohmann::json& element : value) {
                bytes += sizeof(nlohmann::json) + MemoryOf(element);
            }
            break;
        default:
            break;  // held in the value itself
    }
    return bytes;
}

}  // namespace kestrove::devserver
