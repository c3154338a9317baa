// The edit-time block (EDITDATA) of one instance, built the way the editor
// stores the property values the game's author typed, or read as a game file
// holds it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

// The kind code the editor stores for an "Editbox String" property.
constexpr std::uint16_t kEditboxStringKind = 5;

struct PropertyValue {
    std::string title;  // UTF-8; at most 255 bytes are stored
    std::string value;  // UTF-8, stored without terminator
    std::uint16_t kind = kEditboxStringKind;
};

// 20-byte runtime header (the whole block's size in its first 4 bytes), 20-byte
// property header (the count at bytes 12-13), one checkbox bit per property,
// then one record per property in order.
std::vector<std::uint8_t> BuildEditData(const std::vector<PropertyValue>& properties);

// The shipped object's two properties, "Game ID" and "Private Key".
std::vector<std::uint8_t> BuildEditData(const std::string& gameId, const std::string& privateKey);

// The runtime keeps an instance's block size in 16 bits.
constexpr std::size_t kLargestEditData = 65535;

// A saved block, byte for byte as it is stored (possibly from an older
// document, or damaged). False with a reason in `error` when `path` is not a
// regular file that can be read, holds more than kLargestEditData bytes, or is
// not as long as the size its runtime header records.
bool ReadEditDataFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes,
                      std::string* error);

}  // namespace host
