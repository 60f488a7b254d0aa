#include "libmvk/util/ErrorText.h"

#include "libmvk/util/Paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWithLineBreak(const std::string& text)
{
    return !text.empty() && text.back() == '\n';
}

// Makes the stand-in NETMSG.DLL and MQUTIL.DLL (built beside the test
// program) findable by name for the scope. Loads as data search the current
// directory (Wine ignores SetDllDirectory for them), so it is switched there.
class StandInMessageLibraries {
public:
    StandInMessageLibraries()
    {
        GetCurrentDirectoryA(MAX_PATH, previous_);
        SetCurrentDirectoryA((mylib::GetExeDirectory(true) + "\\message-tables").c_str());
    }
    ~StandInMessageLibraries() { SetCurrentDirectoryA(previous_); }

private:
    char previous_[MAX_PATH] = {};
};

const unsigned long kMessageQueueError = 0xC00E0001; // facility 0xE

} // namespace

TEST(ErrorText, CodeZeroGivesEmptyText)
{
    EXPECT_EQ(mylib::GetErrorText(0), "");
}

TEST(ErrorText, SystemMessageIsTrimmedAndKeepsItsLineBreak)
{
    const std::string text = mylib::GetErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_NE(lower(text).find("file"), std::string::npos) << text;
    EXPECT_TRUE(endsWithLineBreak(text)) << text;
    EXPECT_NE(text.front(), ' ');
    EXPECT_NE(text.front(), '\t');
    EXPECT_NE(text, mylib::GetErrorText(ERROR_ACCESS_DENIED));
}

TEST(ErrorText, CodeWithoutMessageGivesEmptyText)
{
    EXPECT_EQ(mylib::GetErrorText(0x2000FFFFu), ""); // customer code, no system message
}

TEST(ErrorText, LastErrorTextNamesTheCallingThreadsLastError)
{
    const std::string expected = "error: " + mylib::GetErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(GetFileAttributesA("C:\\surely\\missing\\file.bin"), INVALID_FILE_ATTRIBUTES);
    const unsigned long code = mylib::GetLastErrorCode();
    EXPECT_TRUE(code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND) << code;
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(mylib::GetLastErrorText(), expected);
    SetLastError(0);
    EXPECT_EQ(mylib::GetLastErrorText(), "error: ");
}

TEST(ErrorText, NetworkCodesComeFromNetmsgDll)
{
    StandInMessageLibraries standIns;
    // Leading blanks and tabs go; the blanks before the line break stay.
    EXPECT_EQ(mylib::GetErrorText(2102), "Stand-in network message 2102.  \r\n");
    EXPECT_EQ(mylib::GetErrorText(2999), "Stand-in network message 2999.\r\n");
    // Outside 2100..2999 the system's table is asked, not NETMSG.DLL.
    EXPECT_EQ(mylib::GetErrorText(2099).find("Stand-in"), std::string::npos);
    EXPECT_EQ(mylib::GetErrorText(3000).find("Stand-in"), std::string::npos);
    EXPECT_EQ(mylib::GetErrorText(2100), ""); // no such message in the library
}

TEST(ErrorText, MessageQueueCodesComeFromMqutilDll)
{
    StandInMessageLibraries standIns;
    EXPECT_EQ(mylib::GetErrorText(kMessageQueueError), "Stand-in message-queue message.\r\n");
}

TEST(ErrorText, MissingMessageLibraryGivesEmptyText)
{
    // Wine ships neither library; without the stand-ins both lookups fail.
    ASSERT_EQ(LoadLibraryExA("NETMSG.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(mylib::GetErrorText(2102), "");
    EXPECT_EQ(mylib::GetErrorText(kMessageQueueError), "");
}
