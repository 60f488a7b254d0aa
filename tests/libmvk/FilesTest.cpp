/*
 * Checks FileExists, IsDirectory, CreateDirectories and WriteWholeFile against real files. The
 * fixture makes a fresh directory under the temporary path for each test, named from the process
 * id, the tick count and the test name, and TearDown removes it with everything in it. readAll and
 * isDirectoryOnDisk check the results with the standard library and Windows calls, not with the
 * functions under test.
 */
#include "libmvk/util/Files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A fresh directory per test and process, removed with its content.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process ids come back: the tick count keeps a directory left by a
        // killed earlier run from being taken for this one's.
        root_ = std::string(temp) + "mvkfiles_" + std::to_string(GetCurrentProcessId()) + "_"
                + std::to_string(GetTickCount64()) + "_" + info->name();
        ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
    }

    void TearDown() override { removeTree(root_); }

    // Depth first: each subdirectory is emptied and removed before its parent, since
    // RemoveDirectoryA only removes an empty directory. Failures are ignored, so teardown itself
    // never fails a test.
    static void removeTree(const std::string& dir)
    {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = entry.cFileName;
                // The listing includes the directory itself and its parent; recursing into them
                // would climb out of the tree.
                if (name == "." || name == "..") {
                    continue;
                }
                const std::string path = dir + "\\" + name;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    removeTree(path);
                } else {
                    DeleteFileA(path.c_str());
                }
            } while (FindNextFileA(find, &entry));
            // Closed only when the find opened; a directory that could not be listed is still
            // tried for removal below.
            FindClose(find);
        }
        RemoveDirectoryA(dir.c_str());
    }

    static std::string readAll(const std::string& path)
    {
        // Binary mode so that line breaks and control bytes come back exactly as they were
        // written.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    static bool isDirectoryOnDisk(const std::string& path)
    {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it has to be
        // ruled out first.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::string root_;
};

} // namespace

TEST_F(FilesTest, FileExistsAndIsDirectoryTellFilesFromDirectories)
{
    const std::string file = root_ + "\\data.bin";
    mylib::WriteWholeFile(file, "x");
    struct Case {
        std::string path;
        bool exists;
        bool directory;
    };
    // The empty path counts as neither a file nor a directory, and a forward-slash path resolves
    // like a backslash one.
    const Case cases[] = {
        {"", false, false},
        {root_, true, true},
        {file, true, false},
        {root_ + "\\missing", false, false},
        {root_ + "/data.bin", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::FileExists(c.path), c.exists) << c.path;
        EXPECT_EQ(mylib::IsDirectory(c.path), c.directory) << c.path;
    }
}

TEST_F(FilesTest, CreateDirectoriesWithLevelsCreatesEachMissingLevel)
{
    const std::string deep = root_ + "\\one\\two\\three";
    mylib::CreateDirectories(deep, true);
    EXPECT_TRUE(isDirectoryOnDisk(root_ + "\\one"));
    EXPECT_TRUE(isDirectoryOnDisk(root_ + "\\one\\two"));
    EXPECT_TRUE(isDirectoryOnDisk(deep));
}

TEST_F(FilesTest, CreateDirectoriesWithTrailingSeparatorAndWithoutLevels)
{
    mylib::CreateDirectories(root_ + "\\log\\app\\", true);
    EXPECT_TRUE(isDirectoryOnDisk(root_ + "\\log\\app"));

    mylib::CreateDirectories(root_ + "/tmp", false);
    EXPECT_TRUE(isDirectoryOnDisk(root_ + "\\tmp"));

    // Without levels only the last one can be made: its parent must exist.
    mylib::CreateDirectories(root_ + "\\no\\parent", false);
    EXPECT_FALSE(isDirectoryOnDisk(root_ + "\\no"));
    // A "/" path is a single level for the split as well.
    mylib::CreateDirectories(root_ + "/x/y", true);
    EXPECT_FALSE(isDirectoryOnDisk(root_ + "\\x"));
}

TEST_F(FilesTest, CreateDirectoriesLeavesAnExistingDirectoryAlone)
{
    const std::string file = root_ + "\\keep.txt";
    mylib::WriteWholeFile(file, "kept");
    mylib::CreateDirectories(root_, false);
    mylib::CreateDirectories(root_, true);
    mylib::CreateDirectories("", true);
    EXPECT_TRUE(isDirectoryOnDisk(root_));
    EXPECT_EQ(readAll(file), "kept");
}

TEST_F(FilesTest, WriteWholeFileWritesRawBytesAndReplacesOldContent)
{
    const std::string file = root_ + "\\raw.bin";
    mylib::WriteWholeFile(file, std::string(1000, 'o'));
    // The length 16 is given so that the zero byte and the two bytes after it are kept; the CR LF
    // must not be rewritten and 0x1A must not end the file early.
    const std::string content("line1\r\nline2\n\0\x1A\xFF", 16);
    mylib::WriteWholeFile(file, content);
    EXPECT_EQ(readAll(file), content);

    // Writing empty text truncates the file to zero bytes; it neither keeps the old content nor
    // deletes the file.
    mylib::WriteWholeFile(file, "");
    EXPECT_TRUE(mylib::FileExists(file));
    EXPECT_EQ(readAll(file), "");
}

TEST_F(FilesTest, WriteWholeFileSharesTheFileWithOtherReadersAndWriters)
{
    const std::string file = root_ + "\\shared.txt";
    mylib::WriteWholeFile(file, "first");
    // Held open with read and write sharing while WriteWholeFile replaces the content, so
    // WriteWholeFile's own open has to share both as well.
    HANDLE other = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    mylib::WriteWholeFile(file, "second");
    CloseHandle(other);
    EXPECT_EQ(readAll(file), "second");
}

TEST_F(FilesTest, WriteWholeFileIntoAMissingDirectoryDoesNothing)
{
    const std::string file = root_ + "\\missing\\f.txt";
    // No directory is created for the file, and no exception escapes.
    EXPECT_NO_THROW(mylib::WriteWholeFile(file, "data"));
    EXPECT_FALSE(mylib::FileExists(file));
}
