// Time stamps of crash file names, and the pruning of the crash directory.
#include <gtest/gtest.h>

#include <algorithm>

#include "ServiceTestSupport.h"
#include "service/crash/CrashFiles.h"

namespace {

TEST(CrashFileTime, TableOfNames)
{
    // ParseCrashFileTime joins the decimal digits of the six fields in order: 2024-03-05_09-05-07
    // gives 20240305090507, and the unpadded 2001-1-2_3-4-5 gives 200112345. The stamp may follow
    // "Crash" plus one blank or tab, or directly follow a name. A wrong separator, a missing
    // field, no prefix or an overlong year gives 0.
    const struct {
        const char* name;
        std::uint64_t stamp;
    } cases[] = {
        {"Crash 2024-03-05_09-05-07.txt", 20240305090507ULL},
        {"Tarnwick2024-03-05_09-05-07.dmp", 20240305090507ULL},
        {"Crash\t2001-1-2_3-4-5", 200112345ULL},
        {"notes.txt", 0},
        {"Crash 2024-03-05 09-05-07.txt", 0},
        {"2024-03-05_09-05-07.txt", 0},
        {"Crash_2024-03-05_09-05-07.txt", 0},
        {"Crash 2024-03-05_09-05", 0},
        {"Crash 99999999999-99-99_99-99-99.txt", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stamp, ParseCrashFileTime(c.name)) << c.name;
}

class PruneTest : public ::testing::Test {
protected:
    // The directory is created if needed and emptied, so each test counts only its own files.
    void SetUp() override
    {
        CreateDirectoryA(dir_.c_str(), nullptr);
        for (const std::string& name : servicetest::FilesIn(dir_))
            DeleteFileA((dir_ + "\\" + name).c_str());
    }
    void Make(int count)
    {
        // Stamps out of name order: the file of day 01 is the oldest.
        for (int i = count; i >= 1; --i) {
            char name[64];
            std::snprintf(name, sizeof name, "Crash 2001-01-%02d_00-00-00.txt", i);
            servicetest::WriteFile(dir_ + "\\" + name, "x");
        }
        // notes.txt has no stamp, so pruning must leave it, and it adds one to every file count.
        servicetest::WriteFile(dir_ + "\\notes.txt", "kept");
    }
    bool Has(const std::string& name) const
    {
        const auto files = servicetest::FilesIn(dir_);
        return std::find(files.begin(), files.end(), name) != files.end();
    }

    std::string dir_ = servicetest::ProgramDirectory() + "\\prune-test";
};

TEST_F(PruneTest, ElevenStampedFilesLoseTheOldest)
{
    Make(11);
    PruneCrashFiles(dir_);
    EXPECT_FALSE(Has("Crash 2001-01-01_00-00-00.txt"));
    EXPECT_TRUE(Has("Crash 2001-01-02_00-00-00.txt"));
    EXPECT_TRUE(Has("notes.txt"));
    // Eleven stamped files plus notes.txt: pruning drops the oldest stamped file, leaving 11 files
    // in all. The second run then removes nothing.
    EXPECT_EQ(11u, servicetest::FilesIn(dir_).size());
    PruneCrashFiles(dir_);
    EXPECT_TRUE(Has("Crash 2001-01-02_00-00-00.txt")) << "ten files are kept";
}

TEST_F(PruneTest, TenStampedFilesAndOthersAreKept)
{
    Make(10);
    PruneCrashFiles(dir_);
    // Ten stamped files are within the limit, so all ten and notes.txt remain.
    EXPECT_EQ(11u, servicetest::FilesIn(dir_).size());
}

}  // namespace
