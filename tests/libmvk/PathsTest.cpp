/*
 * Table-driven tests of the path helpers GetFileName, GetDirectoryName and ExeDirectoryOf, then a
 * check of the running test program's own name and directory. Each table row pairs an input and a
 * flag with the expected text, and the failure message repeats the input.
 */
#include "libmvk/util/Paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <string>

namespace {

// Goes through unsigned char because std::tolower on a negative char is undefined; used so
// comparisons of Windows paths ignore letter case.
std::string lower(std::string text)
{
    for (auto& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

TEST(Paths, GetFileNameTakesTheTextAfterTheLastSeparator)
{
    struct Case {
        const char* path;
        bool stripExtension;
        const char* expected;
    };
    // Both '/' and '\\' count as separators and only the last one matters, so "C:\\dir/x.tar.gz"
    // gives "x.tar": stripping drops only the last extension. A dot inside a directory name
    // ("a.d/b") is not taken as an extension, and ".cfg" strips to empty.
    const Case cases[] = {
        {"/", false, ""},          {"\\", true, ""},
        {"a/b/c.txt", true, "c"},  {"a/b/c.txt", false, "c.txt"},
        {".cfg", true, ""},        {"C:\\dir\\app.exe", true, "app"},
        {"C:\\dir/x.tar.gz", true, "x.tar"},
        {"name", false, "name"},   {"/abc", false, "/abc"}, // the first character is no separator
        {"a/b/", false, ""},       {"a.d/b", true, "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::GetFileName(c.path, c.stripExtension), c.expected)
            << c.path << " strip " << c.stripExtension;
    }
}

TEST(Paths, GetDirectoryNameTakesTheTextBeforeTheLastSeparator)
{
    struct Case {
        const char* path;
        bool keepSeparator;
        const char* expected;
    };
    // Text without a separator comes back whole, as does "/abc", whose only separator is its first
    // character; keepSeparator keeps the last separator on the end, giving "C:\\Tools\\".
    const Case cases[] = {
        {"/", true, ""},
        {"\\", false, ""},
        {"name", false, "name"},
        {"name", true, "name"},
        {"C:\\Tools\\app.exe", false, "C:\\Tools"},
        {"C:\\Tools\\app.exe", true, "C:\\Tools\\"},
        {"a/b\\c", false, "a/b"},
        {"/abc", true, "/abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::GetDirectoryName(c.path, c.keepSeparator), c.expected)
            << c.path << " keep " << c.keepSeparator;
    }
}

TEST(Paths, ExeDirectoryOfRewritesSeparators)
{
    struct Case {
        const char* modulePath;
        bool backslashes;
        const char* expected;
    };
    // The leading double backslash of a network path ends up as a single separator in both modes,
    // giving "/server/share" or "\\server\\share".
    const Case cases[] = {
        {"C:\\Tools\\app.exe", false, "C:/Tools"},
        {"C:\\Tools\\app.exe", true, "C:\\Tools"},
        {"C:\\app.exe", false, "C:"},
        {"C:\\app.exe", true, "C:"},
        {"\\\\server\\share\\app.exe", false, "/server/share"},
        {"\\\\server\\share\\app.exe", true, "\\server\\share"},
        {"Z:\\a b\\c\\d.exe", false, "Z:/a b/c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::ExeDirectoryOf(c.modulePath, c.backslashes), c.expected)
            << c.modulePath << " backslashes " << c.backslashes;
    }
}

TEST(Paths, DescribeTheRunningTestProgram)
{
    const std::string modulePath = mylib::GetModulePath();
    EXPECT_EQ(lower(mylib::GetExeName(false)), "libmvk_tests.exe");
    EXPECT_EQ(lower(mylib::GetExeName(true)), "libmvk_tests");

    const std::string slashed = mylib::GetExeDirectory(false);
    const std::string backslashed = mylib::GetExeDirectory(true);
    // The two spellings must each use a single kind of separator and have no trailing one, so
    // joining with a separator and the file name rebuilds GetModulePath.
    EXPECT_EQ(slashed.find('\\'), std::string::npos) << slashed;
    EXPECT_EQ(backslashed.find('/'), std::string::npos) << backslashed;
    ASSERT_FALSE(slashed.empty());
    EXPECT_NE(slashed.back(), '/');
    EXPECT_EQ(lower(backslashed + "\\" + mylib::GetExeName(false)), lower(modulePath));

    // The file is really there, seen through both spellings.
    EXPECT_NE(GetFileAttributesA((slashed + "/" + mylib::GetExeName(false)).c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(modulePath.c_str()), INVALID_FILE_ATTRIBUTES);
}
