#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugins/quillon/deviceio/sdk/ConfigCipher.h"

namespace {

// Every byte value reads back as another one, and no two alike: the
// substitution is a permutation without fixed points.
TEST(ConfigCipherTest, TableIsAPermutationWithoutFixedPoints) {
    std::vector<unsigned char> bytes(256);
    for (int b = 0; b < 256; ++b) {
        bytes[b] = static_cast<unsigned char>(b);
    }
    std::vector<unsigned char> plain = bytes;
    config_unscramble(plain.data(), plain.size());
    const std::set<unsigned char> values(plain.begin(), plain.end());
    EXPECT_EQ(256u, values.size());
    for (int b = 0; b < 256; ++b) {
        EXPECT_NE(b, plain[b]) << "byte " << b << " is read as itself";
    }
    config_scramble(plain.data(), plain.size());
    EXPECT_EQ(bytes, plain);
}

// The stored form of every character a model file uses, written out: model
// files made by earlier releases must stay readable, so a change of the
// table must fail here, whatever the tool and the library agree on.
TEST(ConfigCipherTest, StoredFormOfModelFileCharactersIsFixed) {
    std::string plain;
    for (int c = 0x20; c < 0x7F; ++c) {
        plain += static_cast<char>(c);
    }
    plain += "\r\n";
    const std::vector<unsigned char> stored = {
    0x2D, 0x91, 0x71, 0x69, 0x9C, 0xEE, 0xB6, 0x85, 0x10, 0x11, 0xA1, 0x45,
    0x66, 0xFB, 0xE6, 0xE1, 0x13, 0xCF, 0x50, 0xA0, 0xA3, 0x96, 0x04, 0x3A,
    0xC2, 0xC0, 0xC6, 0x03, 0xF3, 0x0C, 0xD5, 0xA4, 0x73, 0x1F, 0xF2, 0xF6,
    0x82, 0xC5, 0xB5, 0xC7, 0x0A, 0x29, 0x14, 0xA2, 0x6E, 0xAA, 0xB9, 0xD7,
    0x3C, 0xBC, 0x1A, 0x47, 0xD1, 0x46, 0x8B, 0x89, 0xDA, 0x0E, 0x18, 0x5E,
    0x90, 0x79, 0xF1, 0x3B, 0x88, 0xEA, 0x70, 0x64, 0xE8, 0xE9, 0x1E, 0x9A,
    0xA6, 0xD8, 0x63, 0xED, 0xA7, 0xFD, 0x78, 0x87, 0x5B, 0xDE, 0xFE, 0x54,
    0xCE, 0x32, 0xDC, 0xB1, 0xD2, 0xBB, 0x51, 0xA9, 0x7B, 0xE0, 0xD3, 0xEB,
    0xF7,
    };
    ASSERT_EQ(plain.size(), stored.size());

    std::vector<unsigned char> read = stored;
    config_unscramble(read.data(), read.size());
    EXPECT_EQ(plain, std::string(read.begin(), read.end()));

    std::vector<unsigned char> written(plain.begin(), plain.end());
    config_scramble(written.data(), written.size());
    EXPECT_EQ(stored, written);
}

}  // namespace
