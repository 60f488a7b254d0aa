#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "plugins/quillon/deviceio/usb/usb_qualification.h"
#include "usb_test_support.h"

namespace {

using Q = UsbQualification;

struct QualificationCase {
    const char* hardware_id;
    const char* pattern_file;  // null: no file
    Q expected;
};

const QualificationCase qualification_cases[] = {
    // Every product of the maker's vendor id.
    {"USB\\VID_3E91&PID_6001&REV_0100", nullptr, Q::built_in},
    {"USB\\VID_3E91&PID_9007", nullptr, Q::built_in},
    {"usb\\vid_3e91&pid_0001&rev_0100", nullptr, Q::built_in},
    // A neighbouring vendor id, and the vendor id without its product part.
    {"USB\\VID_3E92&PID_6001&REV_0100", nullptr, Q::none},
    {"USB\\VID_3E91", nullptr, Q::none},
    {"USB\\VID_0FE6&PID_811E&REV_0100", nullptr, Q::guarded},
    {"USB\\VID_0FE6&PID_811F&REV_0100", nullptr, Q::none},
    // Pattern file lines.
    {"USB\\VID_ABCD&PID_0102&REV_0100", nullptr, Q::none},
    {"USB\\VID_ABCD&PID_0102&REV_0100", "", Q::none},
    {"USB\\VID_ABCD&PID_0102&REV_0100", "VID_ABCD&PID_0102", Q::pattern},
    {"USB\\VID_ABCD&PID_0102&REV_0100", "VID_1111&PID_2222\r\nVID_ABCD&PID_0102\r\n", Q::pattern},
    {"USB\\VID_ABCD&PID_0103&REV_0100", "VID_1111&PID_2222\nVID_ABCD&PID_0102\n", Q::none},
    // Patterns are compared with the upper-cased id as written.
    {"USB\\VID_ABCD&PID_0102&REV_0100", "vid_abcd&pid_0102\n", Q::none},
    // A blank line must not admit every printer.
    {"USB\\VID_1234&PID_5678&REV_0100", "VID_1111&PID_2222\n\n\r\n", Q::none},
    // The built-in list comes first, then the file, then the guarded device.
    {"USB\\VID_3E91&PID_6001&REV_0100", "VID_3E91&PID_6001\n", Q::built_in},
    {"USB\\VID_0FE6&PID_811E&REV_0100", "VID_0FE6&PID_811E\n", Q::pattern},
};

void PrintTo(const QualificationCase& c, std::ostream* os) {
    *os << c.hardware_id << (c.pattern_file ? " with pattern file" : "");
}

class UsbQualificationTest : public ::testing::TestWithParam<QualificationCase> {};

TEST_P(UsbQualificationTest, FollowsBuiltInListPatternFileAndGuardedDevice) {
    const QualificationCase& c = GetParam();
    usb_test::ScratchDirectory dir;
    if (c.pattern_file) dir.write("vidpid_cfg.txt", c.pattern_file);
    EXPECT_EQ(usb_qualify(usb_upper(c.hardware_id)), c.expected) << c.hardware_id;
}

INSTANTIATE_TEST_SUITE_P(Cases, UsbQualificationTest, ::testing::ValuesIn(qualification_cases));

// Ids that neither the built-in list nor the guarded device admits.
bool matches_pattern(const std::string& upper_hardware_id) {
    return usb_qualify(upper_hardware_id) == Q::pattern;
}

TEST(UsbPatternFile, IsReadAnewAtEveryCheck) {
    usb_test::ScratchDirectory dir;
    const std::string id = "USB\\VID_ABCD&PID_0102&REV_0100";
    EXPECT_FALSE(matches_pattern(id));
    dir.write("vidpid_cfg.txt", "VID_ABCD&PID_0102\n");
    EXPECT_TRUE(matches_pattern(id));
    dir.write("vidpid_cfg.txt", "VID_9999&PID_0102\n");
    EXPECT_FALSE(matches_pattern(id));
}

TEST(UsbPatternFile, UsesTheFirstThousandLinesOnly) {
    usb_test::ScratchDirectory dir;
    std::string lines;
    for (int i = 0; i < 999; ++i) lines += "VID_0000&PID_" + std::to_string(1000 + i) + "\n";
    dir.write("vidpid_cfg.txt", lines + "VID_AAAA&PID_0001\nVID_BBBB&PID_0002\n");
    EXPECT_TRUE(matches_pattern("USB\\VID_AAAA&PID_0001&REV_0100"));
    EXPECT_FALSE(matches_pattern("USB\\VID_BBBB&PID_0002&REV_0100"));
}

TEST(UsbPatternFile, ReadsALongLineAsSeveralPatterns) {
    usb_test::ScratchDirectory dir;
    // 99 characters form one pattern; the rest of the line is the next one.
    const std::string head(99, 'X');
    dir.write("vidpid_cfg.txt", head + "VID_CDEF&PID_0001\n");
    EXPECT_TRUE(matches_pattern("USB\\VID_CDEF&PID_0001&REV_0100"));
    EXPECT_TRUE(matches_pattern("A" + head + "B"));
    EXPECT_FALSE(matches_pattern("USB\\VID_CDEF&PID_0002&REV_0100"));
}

TEST(UsbBuiltInList, IgnoresThePatternFileAndGuardedDevice) {
    usb_test::ScratchDirectory dir;
    dir.write("vidpid_cfg.txt", "VID_ABCD&PID_0102\n");
    EXPECT_TRUE(usb_on_built_in_list("USB\\VID_3E91&PID_6001&REV_0100"));
    EXPECT_FALSE(usb_on_built_in_list("USB\\VID_ABCD&PID_0102&REV_0100"));
    EXPECT_FALSE(usb_on_built_in_list("USB\\VID_0FE6&PID_811E&REV_0100"));
}

}  // namespace
