/*
 * Exercises myLogFile in its set-up order: SetPrefix and SetDirectory, then Open, then Write and
 * Close, with FileName or MakeFileName giving the name built from the prefix and the local date
 * and hour. An empty directory means the default log directory, and a given base gets
 * log\libmvk_tests below it, created level by level. Written lines reach the end of the file with
 * "\n" turned into "\r\n" and can be read at once, and the open file stays open to other handles.
 * Each test removes the files and directories it made.
 */
#include "libmvk/log/LogFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "LogTestSupport.h"

namespace {

using logtest::DefaultLogDirectory;
using logtest::Exists;
using logtest::ExeDirectory;
using logtest::LocalNow;
using logtest::ReadBytes;
using logtest::Unique;

// Binary mode stores "\r\n" as its two bytes instead of turning it into "\r\r\n". A failed ASSERT
// here ends only this helper, not the calling test.
void WriteRaw(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

TEST(LogFile, DefaultDirectoryDatedNameAndCrLfLines)
{
    const std::string prefix = Unique("LogFile");
    mylib::myLogFile file;
    file.Write("before open\n");  // nowhere to go: dropped
    file.SetPrefix(prefix);
    // The clock is read before and after Open so the name's date and hour can be checked even when
    // the hour turns during the open.
    const std::tm before = LocalNow();
    file.SetDirectory("");
    ASSERT_TRUE(file.Open());
    const std::tm after = LocalNow();

    const std::string name = file.FileName();
    EXPECT_TRUE(logtest::IsLogFileName(name, prefix, before, after)) << name;
    const std::string path = DefaultLogDirectory() + name;
    ASSERT_TRUE(Exists(path)) << path;

    file.Write("first line\n");
    file.Write("second\n");
    // Flushed after each write: readable while the file is still open.
    EXPECT_EQ(ReadBytes(path), "first line\r\nsecond\r\n");
    file.Close();
    EXPECT_EQ(ReadBytes(path), "first line\r\nsecond\r\n");
    DeleteFileA(path.c_str());
}

TEST(LogFile, WithoutPrefixTheNameIsTheDateHourAlone)
{
    mylib::myLogFile file;
    const std::tm before = LocalNow();
    // MakeFileName gives the name without opening anything. With no prefix set, that name is the
    // date and hour alone.
    const std::string name = file.MakeFileName();
    const std::tm after = LocalNow();
    EXPECT_TRUE(logtest::IsLogFileName(name, "", before, after)) << name;
}

TEST(LogFile, GivenBaseIsCreatedLevelByLevel)
{
    // Neither the unique directory nor nested exists yet, so Open has to create four levels: the
    // unique directory, nested, log and libmvk_tests.
    const std::string base = ExeDirectory() + "\\" + Unique("logbase") + "\\nested";
    const std::string prefix = "p";
    mylib::myLogFile file;
    file.SetPrefix(prefix);
    file.SetDirectory(base);
    ASSERT_TRUE(file.Open());
    const std::string directory = base + "\\log\\libmvk_tests\\";
    EXPECT_TRUE(Exists(directory + file.FileName())) << directory + file.FileName();
    file.Close();

    // RemoveDirectoryA removes only empty directories. The file therefore goes first, then the
    // directories innermost first, ending with the unique parent of nested.
    DeleteFileA((directory + file.FileName()).c_str());
    RemoveDirectoryA((base + "\\log\\libmvk_tests").c_str());
    RemoveDirectoryA((base + "\\log").c_str());
    RemoveDirectoryA(base.c_str());
    RemoveDirectoryA(base.substr(0, base.rfind('\\')).c_str());
}

TEST(LogFile, OpenFileIsKeptWhenSetUpAgainWithAnotherPrefixAndDirectory)
{
    const std::string first = Unique("LogKeepA");
    const std::string second = Unique("LogKeepB");
    const std::string otherBase = ExeDirectory() + "\\" + Unique("logkeep");
    const std::string otherDirectory = otherBase + "\\log\\libmvk_tests";
    mylib::myLogFile file;
    file.SetPrefix(first);
    file.SetDirectory("");
    ASSERT_TRUE(file.Open());
    const std::string firstName = file.FileName();

    // As on a second start of logging: the directory is still computed and
    // created, but the open file stays the one written to.
    file.SetPrefix(second);
    file.SetDirectory(otherBase);
    EXPECT_TRUE(Exists(otherDirectory)) << otherDirectory;
    // Open on a file that is already open still reports success and leaves FileName at the first
    // name.
    EXPECT_TRUE(file.Open());
    EXPECT_EQ(file.FileName(), firstName);
    file.Write("still here\n");
    file.Close();

    EXPECT_EQ(ReadBytes(DefaultLogDirectory() + firstName), "still here\r\n");
    // Neither a file with the new prefix in the default directory nor any .log in the other
    // directory may have been created.
    EXPECT_TRUE(logtest::FilesMatching(DefaultLogDirectory() + second + "*").empty());
    EXPECT_TRUE(logtest::FilesMatching(otherDirectory + "\\*.log").empty());
    DeleteFileA((DefaultLogDirectory() + firstName).c_str());
    RemoveDirectoryA(otherDirectory.c_str());
    RemoveDirectoryA((otherBase + "\\log").c_str());
    RemoveDirectoryA(otherBase.c_str());
}

TEST(LogFile, ExistingFileKeepsItsContentAndGetsNewLinesAtTheEnd)
{
    mylib::myLogFile file;
    file.SetPrefix(Unique("LogAppend"));
    file.SetDirectory("");
    // The file is named by the hour of the open: when the hour turns between
    // writing the old file and the open, the case is tried again in the new
    // hour.
    std::string path;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // MakeFileName predicts the name Open will choose, so the old content is written under
        // that name before the open.
        path = DefaultLogDirectory() + file.MakeFileName();
        WriteRaw(path, "old line\r\n");
        ASSERT_TRUE(file.Open());
        // A matching name means the open fell in the same hour. Otherwise the newly opened file
        // and the pre-written one are both removed before trying again.
        if (DefaultLogDirectory() + file.FileName() == path)
            break;
        file.Close();
        DeleteFileA((DefaultLogDirectory() + file.FileName()).c_str());
        DeleteFileA(path.c_str());
    }
    ASSERT_EQ(DefaultLogDirectory() + file.FileName(), path) << "the hour turned twice";
    file.Write("new line\n");
    file.Close();
    EXPECT_EQ(ReadBytes(path), "old line\r\nnew line\r\n");
    DeleteFileA(path.c_str());
}

TEST(LogFile, OtherWritersShareTheFileAndEveryWriteLandsAtTheEnd)
{
    const std::string prefix = Unique("LogShare");
    mylib::myLogFile a;
    mylib::myLogFile b;
    // Each open names its file by the hour: when the hour turns between the
    // two, both are opened again in the new hour.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (mylib::myLogFile* f : {&a, &b}) {
            f->SetPrefix(prefix);
            f->SetDirectory("");
            ASSERT_TRUE(f->Open());
        }
        if (a.FileName() == b.FileName())
            break;
        for (mylib::myLogFile* f : {&a, &b}) {
            f->Close();
            DeleteFileA((DefaultLogDirectory() + f->FileName()).c_str());
        }
    }
    ASSERT_EQ(a.FileName(), b.FileName()) << "the hour turned twice";
    const std::string path = DefaultLogDirectory() + a.FileName();

    // Asking for read and write access while sharing both succeeds only when the handle the log
    // file holds lets others read and write.
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE) << "the open log file must not lock others out";
    if (other != INVALID_HANDLE_VALUE)
        CloseHandle(other);

    // Both handles start at offset 0 of the same file. The expected order holds only if each write
    // lands at the current end; a write at b's own position would overwrite "a1\r\n".
    a.Write("a1\n");
    b.Write("b1\n");
    a.Write("a2\n");
    a.Close();
    b.Close();
    EXPECT_EQ(ReadBytes(path), "a1\r\nb1\r\na2\r\n");
    DeleteFileA(path.c_str());
}

TEST(LogFile, UncreatableDirectoryMeansNothingIsWrittenAndNoError)
{
    // A regular file where the directory would have to be.
    const std::string blocker = ExeDirectory() + "\\" + Unique("notadir");
    WriteRaw(blocker, "x");
    {
        mylib::myLogFile file;
        file.SetPrefix("p");
        file.SetDirectory(blocker);
        const std::tm before = LocalNow();
        // No log directory can be created below a regular file, so Open reports failure.
        EXPECT_FALSE(file.Open());
        const std::tm after = LocalNow();
        // The name chosen is kept although nothing could be opened.
        EXPECT_TRUE(logtest::IsLogFileName(file.FileName(), "p", before, after)) << file.FileName();
        // Write and Close after the failed open go nowhere and raise nothing.
        file.Write("lost\n");
        file.Close();
    }
    // The blocking file keeps its one byte and no log directory appears below it.
    EXPECT_EQ(ReadBytes(blocker), "x");
    EXPECT_FALSE(Exists(blocker + "\\log"));
    DeleteFileA(blocker.c_str());
}

TEST(LogFile, DestructionClosesTheFile)
{
    std::string path;
    {
        mylib::myLogFile file;
        file.SetPrefix(Unique("LogClose"));
        file.SetDirectory("");
        ASSERT_TRUE(file.Open());
        path = DefaultLogDirectory() + file.FileName();
        // The scope ends with the file still open, so only the destructor can close it.
        file.Write("last\n");
    }
    // Nobody holds it any more: it can be opened without sharing.
    HANDLE alone = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(alone, INVALID_HANDLE_VALUE);
    if (alone != INVALID_HANDLE_VALUE)
        CloseHandle(alone);
    EXPECT_EQ(ReadBytes(path), "last\r\n");
    DeleteFileA(path.c_str());
}

}  // namespace
