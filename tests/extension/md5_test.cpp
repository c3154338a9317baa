/*
 * Checks the one-call Md5Hex against fixed digests, and the incremental Md5 against itself with
 * the same bytes cut in different ways.
 */
#include "md5/md5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Vector {
    std::string input, digest;
};

// RFC 1321, appendix A.5.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, Rfc1321TestSuite) {
    for (const Vector& v : kRfc1321) {
        EXPECT_EQ(kestrove::Md5Hex(v.input), v.digest) << "input \"" << v.input << "\"";
    }
}

std::string MebibytePattern() {
    std::string bytes(1 << 20, '\0');
    // Since 7 is odd, any 256 consecutive bytes hold each value once, zero and those above 127
    // included: 3, 10, 17 and so on to 255 at i = 36, then 6.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) % 256);
    return bytes;
}

TEST(Md5, OneMebibyte) {
    EXPECT_EQ(kestrove::Md5Hex(MebibytePattern()), "d8a469bb35fb5fad7156842ba2242434");
}

// Pieces that straddle the 64-byte blocks in every way must give the digest of
// the whole, or the buffering between updates is wrong.
TEST(Md5, PiecewiseUpdatesMatchOneUpdate) {
    // 1000 bytes are 15 blocks of 64 and 40 bytes over, so Finish has a partial block to handle.
    const std::string bytes = MebibytePattern().substr(0, 1000);
    for (const std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 999u}) {
        kestrove::Md5 md5;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            // substr shortens the last piece: 999 gives pieces of 999 and 1, and 127 ends with one
            // of 111.
            const std::string part = bytes.substr(at, piece);
            md5.Update(part.data(), part.size());
        }
        kestrove::Md5 whole;
        whole.Update(bytes.data(), bytes.size());
        EXPECT_EQ(md5.Finish(), whole.Finish()) << "pieces of " << piece;
    }
}

}  // namespace
