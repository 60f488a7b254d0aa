/*
 * Makes 200 UUID strings and checks each one. Each must be 36 lowercase hex characters with dashes
 * at positions 8, 13, 18 and 23. Its version digit must be 4 and its variant digit one of 8, 9, a
 * or b. No string may repeat.
 */
#include "libmvk/util/Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Uuid, NewUuidStringGivesDistinctVersion4Texts)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = mylib::NewUuidString();
        ASSERT_EQ(uuid.size(), 36u) << uuid;
        for (std::string::size_type pos = 0; pos < uuid.size(); ++pos) {
            const char c = uuid[pos];
            if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
                EXPECT_EQ(c, '-') << uuid;
            } else {
                EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << uuid;
            }
        }
        EXPECT_EQ(uuid[14], '4') << uuid;                                 // version
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid; // variant
        EXPECT_TRUE(seen.insert(uuid).second) << "repeated " << uuid;
    }
}
