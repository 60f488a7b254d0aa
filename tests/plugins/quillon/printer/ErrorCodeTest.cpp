/*
 * Checks the error texts. Each listed plug-in code maps to a name and a message, and codes outside
 * the table, such as 600, 720 and 999, get "unknow error." for both. Negative device codes have no
 * name but get a message from the system error text, and Windows codes are described by the
 * calling thread's last error rather than by the code.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "plugins/quillon/printer/ErrorCode.h"

namespace {

struct NameCase {
    int code;
    const char* name;
    const char* message;  // null: the message is the name
};

// The rows are numbered; the code tells which one failed.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.code; }

class ErrorTexts : public ::testing::TestWithParam<NameCase> {};

}  // namespace

TEST_P(ErrorTexts, NameAndMessage)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(c.name, getErrorName(c.code));
    // A null message in a row means the message equals the name.
    EXPECT_EQ(c.message != nullptr ? c.message : c.name, getErrorMessage(c.code));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTexts,
    ::testing::Values(NameCase{0, "CODE_SUCCESS", "SUCCESS"}, NameCase{600, "unknow error.", nullptr},
                      NameCase{606, "ERROR_MEMORY", nullptr}, NameCase{607, "ERROR_PARAM", nullptr},
                      NameCase{701, "ERROR_CUSTOM_Working", nullptr},
                      NameCase{715, "ERROR_ALREADY_EXIST", nullptr},
                      NameCase{716, "ERROR_NOFOUND", nullptr},
                      NameCase{718, "ERROR_BUFFER_LENGTH", nullptr},
                      NameCase{720, "unknow error.", nullptr},
                      NameCase{735, "ERROR_CUSTOM_DOWNLOAD_RESPONSE_FAIL", nullptr},
                      NameCase{746, "ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Name", nullptr},
                      NameCase{999, "unknow error.", nullptr}));

TEST(ErrorTexts, DeviceCodesHaveDeviceTexts)
{
    // -332 has no name, yet its message is the device text that getSystemErrorText gives.
    EXPECT_EQ("unknow error.", getErrorName(-332));
    const std::string timeout = getErrorMessage(-332);
    EXPECT_NE("unknow error.", timeout);
    EXPECT_FALSE(timeout.empty());
    EXPECT_EQ(timeout, getSystemErrorText(-332));
    // A device code the device table does not list: its default text.
    const std::string unlisted = getErrorMessage(-777);
    EXPECT_FALSE(unlisted.empty());
    EXPECT_NE("unknow error.", unlisted);
}

TEST(ErrorTexts, WindowsCodesTellTheThreadsLastError)
{
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    const std::string notFound = getErrorMessage(1000);
    // rfind from position 0 checks only that the text starts with "error: ".
    ASSERT_EQ(0u, notFound.rfind("error: ", 0)) << notFound;
    ::SetLastError(ERROR_ACCESS_DENIED);
    const std::string denied = getErrorMessage(1000);
    // The code does not choose the text; the thread's last error does.
    EXPECT_NE(notFound, denied);
    ::SetLastError(ERROR_ACCESS_DENIED);
    // With the same last error, code 5 gives the same text as code 1000.
    EXPECT_EQ(denied, getErrorMessage(5));
}
