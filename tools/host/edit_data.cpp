/*
 * Produces the EDITDATA block an instance is created from, either laid out from property values or
 * taken from a file. Both ways rest on the same rule: the first four bytes, low byte first, give
 * the length of the whole block. The builder writes that length last, and the reader refuses a
 * file whose length differs from it.
 */
#include "tools/host/edit_data.h"

#include <algorithm>
#include <fstream>

#include "platform/file_failure.h"
#include "platform/text_conversion.h"
#include "platform/utf8_path.h"

namespace host {
namespace {

constexpr std::size_t kRuntimeHeaderSize = 20;
constexpr std::size_t kPropertyHeaderSize = 20;
constexpr std::size_t kCountOffset = 12;  // within the property header
constexpr std::size_t kRecordHeaderSize = 7;
constexpr std::size_t kLongestTitle = 255;

// Low byte first whatever the machine's own order: 0x0102 with width 2 becomes 02 01.
void AppendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

std::vector<std::uint8_t> BuildEditData(const std::vector<PropertyValue>& properties) {
    const std::size_t count = properties.size();
    // Headers and checkbox bits start as zeros. The division rounds up to whole bytes: 2
    // properties need 1 byte, so the first record begins at 41, and 9 properties need 2.
    std::vector<std::uint8_t> bytes(kRuntimeHeaderSize + kPropertyHeaderSize + (count + 7) / 8, 0);
    bytes[kRuntimeHeaderSize + kCountOffset] = static_cast<std::uint8_t>(count);
    bytes[kRuntimeHeaderSize + kCountOffset + 1] = static_cast<std::uint8_t>(count >> 8);
    for (const PropertyValue& property : properties) {
        // The title's length is stored in a single byte, so the title is cut at 255 bytes, counted
        // in bytes and not in characters.
        const std::size_t titleLength = std::min(property.title.size(), kLongestTitle);
        // A record's size counts its own 7-byte header (4 for the size, 2 for the kind, 1 for the
        // title's length): "Game ID" with the value "abc" gives 7 + 7 + 3 = 17.
        const std::size_t size = kRecordHeaderSize + titleLength + property.value.size();
        AppendLittleEndian(bytes, static_cast<std::uint32_t>(size), 4);
        AppendLittleEndian(bytes, property.kind, 2);
        bytes.push_back(static_cast<std::uint8_t>(titleLength));
        bytes.insert(bytes.end(), property.title.begin(), property.title.begin() + titleLength);
        bytes.insert(bytes.end(), property.value.begin(), property.value.end());
    }
    // The runtime's header begins with the whole block's size.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // Overwrites the zeros put there at the start, since the total is known only once the last
    // record is in.
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return bytes;
}

// With "abc" and "xy" the records take 17 and 20 bytes, which makes a block of 41 + 17 + 20 = 78.
std::vector<std::uint8_t> BuildEditData(const std::string& gameId, const std::string& privateKey) {
    return BuildEditData({{"Game ID", gameId}, {"Private Key", privateKey}});
}

// `error` must not be null. After a failure `bytes` may hold part of the file, so use it only when
// the result is true.
bool ReadEditDataFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes,
                      std::string* error) {
    // Only a regular file: a FIFO or a device would hold the host, or never end.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        *error = std::filesystem::exists(path, ignored) ? "not a regular file" : "no such file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes->clear();
    char buffer[4096];
    // Stops one piece after the limit is passed, so a huge file is never read whole. A file of
    // exactly 65535 bytes goes on to its end and is accepted.
    while (file && bytes->size() <= kLargestEditData) {
        file.read(buffer, sizeof buffer);
        // The last read usually comes up short and puts the stream in a failed state; gcount()
        // still tells how many bytes it brought.
        bytes->insert(bytes->end(), buffer, buffer + file.gcount());
    }
    // Must come before the eof test: a read cut off at the limit may not have reached the end, and
    // would be reported as unreadable.
    if (bytes->size() > kLargestEditData) {
        *error = "more than the " + std::to_string(kLargestEditData) +
                 " bytes an instance's block holds";
        return false;
    }
    // Reached without eof when the file did not open, so that the loop never ran, or when a read
    // failed midway.
    if (!file.eof()) {
        const std::string why =
            platform::WhyFileIsNotReadable(platform::Utf8ToWide(platform::PathUtf8(path)));
        *error = "cannot read it" + (why.empty() ? std::string() : ": " + why);
        return false;
    }
    // A runtime takes the block's length from its header, so a file whose
    // header says otherwise is no block a game file could hold.
    if (bytes->size() < kRuntimeHeaderSize) {
        *error =
            "shorter than the runtime's " + std::to_string(kRuntimeHeaderSize) + "-byte header";
        return false;
    }
    // Each byte is widened before its shift, and the length check above makes these four indexes
    // valid. 4E 00 00 00 reads as 78.
    const std::uint32_t recorded = static_cast<std::uint32_t>((*bytes)[0]) |
                                   static_cast<std::uint32_t>((*bytes)[1]) << 8 |
                                   static_cast<std::uint32_t>((*bytes)[2]) << 16 |
                                   static_cast<std::uint32_t>((*bytes)[3]) << 24;
    if (recorded != bytes->size()) {
        *error = "its header gives the block " + std::to_string(recorded) +
                 " bytes, the file holds " + std::to_string(bytes->size());
        return false;
    }
    return true;
}

}  // namespace host
