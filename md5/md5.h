// MD5 message digest (RFC 1321), used to sign every request.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrove {

class Md5 {
public:
    Md5();
    void Update(const void* data, std::size_t size);
    std::array<std::uint8_t, 16> Finish();

private:
    void Transform(const std::uint8_t block[64]);

    std::uint32_t state_[4];
    std::uint64_t length_ = 0;  // bytes hashed so far
    std::uint8_t buffer_[64];
};

// The digest of `bytes` as 32 lowercase hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

}  // namespace kestrove
