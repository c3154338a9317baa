/*
 * Computes a digest incrementally over 64-byte blocks. Update completes any partial block left in
 * the buffer, hashes full blocks straight from the input and keeps the rest; Finish pads through
 * Update and reads out the state. Between calls the buffer holds the first length_ % 64 bytes of
 * an unfinished block. Finish does not reset the state, so each message needs a new object.
 */
#include "md5/md5.h"

#include <cstring>
#include <utility>

namespace kestrove {
namespace {

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Requires n from 1 to 31, since a shift by 32 is undefined; the table's values run from 4 to 23.
inline std::uint32_t RotateLeft(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Assembles the word bytewise, so neither alignment nor the host's byte order matters: 01 02 03 04
// gives 0x04030201.
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}  // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, buffer_{} {}

namespace {

// One of the 64 steps. Each is its own instance, so that the round function,
// the message word, the constant and the rotation are fixed when it is
// compiled: the loop form, which picks them at run time, hashes at about two
// thirds of the speed.
template <int I>
inline void Step(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                 const std::uint32_t m[16]) {
    std::uint32_t f;
    int g;
    if constexpr (I < 16) {
        f = d ^ (b & (c ^ d));  // (b & c) | (~b & d)
        g = I;
    } else if constexpr (I < 32) {
        f = c ^ (d & (b ^ c));  // (d & b) | (~d & c)
        // The mask is modulo 16, so each round visits all sixteen words once in its own order;
        // here steps 16, 17 and 18 read words 1, 6 and 11.
        g = (5 * I + 1) & 15;
    } else if constexpr (I < 48) {
        f = b ^ c ^ d;
        g = (3 * I + 5) & 15;
    } else {
        f = c ^ (b | ~d);
        g = (7 * I) & 15;
    }
    const std::uint32_t rotated = RotateLeft(a + f + kSine[I] + m[g], kShift[I]);
    // The four roles shift by one place per step, so the order of these assignments matters: each
    // value must be copied before it is overwritten. After 64 steps, a multiple of four, every
    // variable is back in its own role.
    a = d;
    d = c;
    c = b;
    b += rotated;
}

template <int... I>
inline void AllSteps(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                     const std::uint32_t m[16], std::integer_sequence<int, I...>) {
    (Step<I>(a, b, c, d, m), ...);
}

}  // namespace

void Md5::Transform(const std::uint8_t block[64]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = LoadLe32(block + 4 * i);

    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    AllSteps(a, b, c, d, m, std::make_integer_sequence<int, 64>());
    // The block's result is added to the previous state, not stored over it, which chains the
    // blocks together.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::Update(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Must be read before length_ grows, as it is the fill level left by earlier calls.
    std::size_t used = length_ % 64;
    length_ += size;
    if (used != 0) {
        const std::size_t take = size < 64 - used ? size : 64 - used;
        std::memcpy(buffer_ + used, bytes, take);
        bytes += take;
        size -= take;
        // The block is still incomplete, so it waits in the buffer for more input.
        if (used + take < 64)
            return;
        Transform(buffer_);
    }
    for (; size >= 64; bytes += 64, size -= 64)
        Transform(bytes);
    std::memcpy(buffer_, bytes, size);
}

std::array<std::uint8_t, 16> Md5::Finish() {
    // Taken before padding, because the Update calls below also advance length_.
    const std::uint64_t bitLength = length_ * 8;
    std::uint8_t padding[72] = {0x80};
    const std::size_t used = length_ % 64;
    // Pads to 56 modulo 64, leaving eight bytes for the length, and always adds at least the 0x80
    // byte: 55 used bytes take 1, while 56 take 64 and spill into another block.
    const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
    Update(padding, padLength);
    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = std::uint8_t(bitLength >> (8 * i));
    Update(lengthBytes, 8);

    std::array<std::uint8_t, 16> digest;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = std::uint8_t(state_[i] >> (8 * j));
    return digest;
}

std::string Md5Hex(std::string_view bytes) {
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (std::uint8_t byte : md5.Finish()) {
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 15]);
    }
    return hex;
}

}  // namespace kestrove
