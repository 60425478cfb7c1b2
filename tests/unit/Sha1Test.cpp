// The digest behind the database's challenge-response login, against the standard's published
// values: empty input, one block, the padding that spills into a second block, many blocks.
#include "common/Sha1.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string Hex(const Sha1Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

struct Case {
    std::string input;
    const char* digest;
};

TEST(Sha1Test, GivesThePublishedDigests) {
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 56 bytes: the length no longer fits in the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // 112 bytes over two blocks.
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // Bytes above 0x7F and zeros are data like any other.
        {std::string("\x00\xff\x80", 3), "e4bc8a01806054986edd720593bc12f760eca5b9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        EXPECT_EQ(Hex(Sha1(c.input)), c.digest);
    }
}

} // namespace
