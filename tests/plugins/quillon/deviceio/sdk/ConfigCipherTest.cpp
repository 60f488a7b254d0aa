#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugins/quillon/deviceio/sdk/ConfigCipher.h"

namespace {

TEST(ConfigCipherTest, TableIsAPermutationWithoutFixedPoints) {
    std::set<int> values;
    for (int b = 0; b < 256; ++b) {
        values.insert(kConfigSubstitution[b]);
        EXPECT_NE(b, kConfigSubstitution[b]) << "byte " << b << " is stored as itself";
    }
    EXPECT_EQ(256u, values.size());
}

TEST(ConfigCipherTest, ScrambleIsUndoneByUnscrambleForEveryByte) {
    std::vector<unsigned char> bytes(256);
    for (int b = 0; b < 256; ++b) {
        bytes[b] = static_cast<unsigned char>(b);
    }
    std::vector<unsigned char> stored = bytes;
    config_scramble(stored.data(), stored.size());
    for (int b = 0; b < 256; ++b) {
        EXPECT_NE(bytes[b], stored[b]);
        EXPECT_EQ(b, kConfigSubstitution[stored[b]]);  // how the library reads it
    }
    config_unscramble(stored.data(), stored.size());
    EXPECT_EQ(bytes, stored);
}

}  // namespace
