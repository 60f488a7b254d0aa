// The printer's checks against the published values of this printer family,
// and the tests' own builders against the same values.
#include <gtest/gtest.h>

#include "TransferChecks.h"
#include "transfer_units.h"

namespace tp = quillon::testprinter;

TEST(TransferChecksTest, KnownValuesOfAbc) {
    EXPECT_EQ(tp::packetCrc32("abc"), 0x359A672Fu);
    EXPECT_EQ(tp::byteSum16("abc"), 0x0126);
    EXPECT_EQ(tp::blockCrc16("abc"), 0x9DD6);
    EXPECT_EQ(units::crc32("abc"), 0x359A672Fu);
    EXPECT_EQ(units::sum16("abc"), 0x0126);
    EXPECT_EQ(units::crc16("abc"), 0x9DD6);
}

TEST(TransferChecksTest, PrinterAndBuildersAgreeOnLongData) {
    const std::string data = units::pattern(70000, 3);
    EXPECT_EQ(tp::packetCrc32(data), units::crc32(data));
    EXPECT_EQ(tp::byteSum16(data), units::sum16(data));  // wraps past 65535
    EXPECT_EQ(tp::blockCrc16(data.substr(0, 1024)), units::crc16(data.substr(0, 1024)));
    EXPECT_EQ(tp::blockCrc16(std::string(128, '\0')), 0);
}
