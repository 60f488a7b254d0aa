/*
 * Checks the test printer's escape text for bytes. Each listed text must decode to its bytes, and
 * encoding those bytes and decoding again must give the same bytes. Malformed escapes must be
 * refused with a message. Only the decoded bytes are compared, never the encoded text.
 */
#include <gtest/gtest.h>

#include "ByteEscapes.h"

namespace tp = quillon::testprinter;

namespace {

struct EscapeCase {
    std::string text;
    std::string bytes;
};

// The rows are numbered; the escaped text tells which one failed.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ByteEscapesTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ByteEscapesTest, DecodesAndEncodesBack) {
    std::string bytes, error;
    ASSERT_TRUE(tp::decodeEscapes(GetParam().text, &bytes, &error)) << error;
    EXPECT_EQ(bytes, GetParam().bytes);
    std::string again;
    ASSERT_TRUE(tp::decodeEscapes(tp::encodeEscapes(bytes), &again, &error));
    EXPECT_EQ(again, bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ByteEscapesTest,
                         ::testing::Values(EscapeCase{"V1.2.30\\0", std::string("V1.2.30\0", 8)},
                                           EscapeCase{"a\\r\\n\\t\\\\", "a\r\n\t\\"},
                                           EscapeCase{"\\x00\\xfF\\x41", std::string("\0\xFF" "A", 3)},
                                           EscapeCase{"", ""}),
                         [](const ::testing::TestParamInfo<EscapeCase>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST(ByteEscapesErrorTest, RefusesUnknownAndShortEscapes) {
    // The bad forms are an unknown letter, \x with one hex digit, \x with non-hex digits, and a
    // backslash at the very end.
    for (const std::string text : {"\\q", "\\x4", "\\xZZ", "end\\"}) {
        std::string bytes, error;
        EXPECT_FALSE(tp::decodeEscapes(text, &bytes, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
