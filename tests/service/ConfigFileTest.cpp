// The configuration reader against files of the cases that matter.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "libmvk/error/Exception.h"
#include "service/ConfigFile.h"

namespace {

class ConfigFileTest : public ::testing::Test {
protected:
    // Each call rewrites the one file, clears earlier values and loads again, so every table case
    // sees only its own content. loaded_ keeps LoadConfig's result.
    void Load(const std::string& content)
    {
        WriteFile(path_, content);
        SetConfigPath(path_);
        ClearConfig();
        loaded_ = LoadConfig();
    }
    // Clearing the values and deleting the file after each test keeps one test's settings out of
    // the next.
    void TearDown() override
    {
        ClearConfig();
        DeleteFileA(path_.c_str());
    }
    static void WriteFile(const std::string& path, const std::string& content)
    {
        servicetest::WriteFile(path, content);
    }

    std::string path_ = servicetest::ProgramDirectory() + "/config-test.ini";
    bool loaded_ = false;
};

struct ConfigCase {
    const char* name;
    const char* file;
    const char* key;
    const char* section;
    const char* expected;  // GetConfigString
};

TEST_F(ConfigFileTest, TableOfLines)
{
    // The cases set the reader's rules. A setting counts only from column one, while headers and
    // comment lines may be indented. Keys and section names are case-sensitive and need the equals
    // sign. A trailing ;, # or // comment and the outer blanks are cut from a value unless it is
    // in closed quotes, which are then removed. An empty value is passed over for a later one of
    // the same key. Repeated sections are searched in file order.
    const ConfigCase cases[] = {
        {"trailing comment", "[Base]\nthreadcount = 4 ; four workers\n", "threadcount", "Base", "4"},
        {"CR LF line ends", "[Base]\r\nthreadcount=7\r\n", "threadcount", "Base", "7"},
        {"markers cut in order", "[Base]\nv = 5 # word // word\n", "v", "Base", "5"},
        {"indented setting is not found", "[Base]\n threadcount = 4\n", "threadcount", "Base", ""},
        {"indented comment is a comment", "[Base]\n  ;threadcount = 4\nthreadcount = 6\n", "threadcount", "Base", "6"},
        {"comment line", "[Base]\n# threadcount = 4\n", "threadcount", "Base", ""},
        {"lines before the first section are not read", "threadcount = 4\n[Base]\n", "threadcount", "Base", ""},
        {"other section", "[Other]\nthreadcount = 4\n", "threadcount", "Base", ""},
        {"keys are case-sensitive", "[Base]\nThreadCount = 4\n", "threadcount", "Base", ""},
        {"section names are case-sensitive", "[base]\nthreadcount = 4\n", "threadcount", "Base", ""},
        {"empty value does not hide a later one", "[Base]\nthreadcount =\nthreadcount = ;x\nthreadcount = 3\n",
         "threadcount", "Base", "3"},
        {"repeated section: earlier first", "[Base]\nx = 1\n[Other]\nx = 2\n[Base]\nx = 3\n", "x", "Base", "1"},
        {"repeated section: later searched", "[Base]\ny = 1\n[Other]\nx = 2\n[Base]\nx = 3\n", "x", "Base", "3"},
        {"indented section header", "  [Base]  \nx = 9\n", "x", "Base", "9"},
        {"key prefix needs the equals sign", "[Base]\nthreadcounter = 4\n", "threadcount", "Base", ""},
        {"value keeps inner blanks", "[Base]\nname = a b\t ; c\n", "name", "Base", "a b"},
        {"quoted value keeps markers", "[Base]\nname = \"a ; b\" ; note\n", "name", "Base", "a ; b"},
        {"unclosed quote kept as is", "[Base]\nname = \"abc\n", "name", "Base", "\"abc"},
    };
    for (const ConfigCase& c : cases) {
        Load(c.file);
        // Each file here is non-empty and loads, even where the lookup then finds nothing and
        // gives an empty string.
        EXPECT_TRUE(loaded_) << c.name;
        EXPECT_EQ(c.expected, GetConfigString(c.key, c.section)) << c.name;
    }
}

TEST_F(ConfigFileTest, IntegersLikeAtoiAndDefaults)
{
    // Values convert like atoi: leading digits count ("12abc" gives 12), a value without them
    // gives 0, and only a missing key gives the default 99.
    Load("[Base]\na = 12abc\nb = x\nc = -3\nd = 0\n");
    EXPECT_EQ(12, GetConfigInt("a", "Base", 99));
    EXPECT_EQ(0, GetConfigInt("b", "Base", 99)) << "a non-numeric value gives 0, not the default";
    EXPECT_EQ(-3, GetConfigInt("c", "Base", 99));
    EXPECT_EQ(0, GetConfigInt("d", "Base", 99));
    EXPECT_EQ(99, GetConfigInt("missing", "Base", 99));
}

TEST_F(ConfigFileTest, MissingAndEmptyFiles)
{
    SetConfigPath(servicetest::ProgramDirectory() + "/no-such-config.ini");
    ClearConfig();
    // For a missing file LoadConfig only returns false, and lookups fall back to their defaults.
    // ReadConfigFile throws instead, with a fixed message and the path as the exception's subject.
    EXPECT_FALSE(LoadConfig());
    EXPECT_EQ(8, GetConfigInt("threadcount", "Base", 8));
    try {
        ReadConfigFile();
        ADD_FAILURE() << "no exception for a missing file";
    } catch (const mylib::Exception& e) {
        EXPECT_EQ("CAN NOT OPEN FILE", e.message());
        EXPECT_EQ(servicetest::ProgramDirectory() + "/no-such-config.ini", e.subject());
    }

    // A file that exists but is empty also loads as false.
    Load("");
    EXPECT_FALSE(loaded_);
}

TEST(ConfigCommentLines, Markers)
{
    // A line is a comment when its first non-blank characters are //, ;, :: or #. A lone / is no
    // marker.
    EXPECT_TRUE(IsCommentLine("// x"));
    EXPECT_TRUE(IsCommentLine(";; x"));
    EXPECT_TRUE(IsCommentLine(":: x"));
    EXPECT_TRUE(IsCommentLine("  # x"));
    EXPECT_TRUE(IsCommentLine("\t; x"));
    EXPECT_FALSE(IsCommentLine("x = 1 ; y"));
    EXPECT_FALSE(IsCommentLine("/ x"));
}

}  // namespace
