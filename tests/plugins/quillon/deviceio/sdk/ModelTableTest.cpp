#include <gtest/gtest.h>

#include <string>

#include "SdkTestSupport.h"
#include "plugins/quillon/deviceio/sdk/ModelTable.h"
#include "zelt_io.h"

namespace {

const char kSampleFile[] =
    "Model file of the test printers\r\n"
    "4000,ZELT,BEFORE,ZELT BEFORE,ignored before any section,1,2,3,4,1.0\r\n"
    "[Settings]\r\n"
    "Language=EN\r\n"
    "  Timeout = 500 extra\r\n"
    "no equals sign here\r\n"
    "[Models]\r\n"
    "4097,ZELT,Z200,ZELT Z200,ZELT Z200 Label Printer,1,2,3,4,0.125\r\n"
    "4098,ZELT,Z300,ZELT Z300,ZELT Z300 Receipt Printer,-5,6,7,8,1.5\r\n"
    // A "[" anywhere in a line starts a section.
    "Other models [ignored]\r\n"
    "4099,ZELT,Z400,ZELT Z400,third section,1,2,3,4,0.5\r\n";

// Holds the library and one table reference for a test, in a private
// working directory.
class ModelTableTest : public ::testing::Test {
protected:
    void SetUp() override { zelt_init(); }
    void TearDown() override {
        while (model_table().references > 0) {
            model_table_release();
        }
        zelt_deinit();
    }

    void load() { ASSERT_EQ(0, model_table_load()); }

    sdktest::ScratchDirectory dir_;
};

std::string modelLine(int id, const std::string& model) {
    return std::to_string(id) + ",FAM," + model + ",FAM " + model + ",desc,1,2,3,4,0.5\n";
}

TEST_F(ModelTableTest, WithoutModelFileOnlyTheBuiltInEntryExists) {
    load();
    ASSERT_EQ(1, model_table().count);
    const ModelEntry* any = model_find_by_name("ANY");
    ASSERT_NE(nullptr, any);
    EXPECT_EQ(33026, any->id);
    EXPECT_STREQ("ZELT", any->family);
    EXPECT_STREQ("ZELT ANY", any->combined);
    EXPECT_STREQ("ZELT ANY Printer", any->description);
    EXPECT_EQ(123, any->values[0]);
    EXPECT_EQ(2147483646, any->values[1]);
    EXPECT_EQ(8401, any->values[2]);
    EXPECT_EQ(1792, any->values[3]);
    EXPECT_FLOAT_EQ(0.0625f, any->factor);
    EXPECT_EQ(any, model_find_by_id(33026));

    for (const char* other : {"ZELT", "ZELT ANY", "any", "ANY ", "", "Z200"}) {
        EXPECT_EQ(nullptr, model_find_by_name(other)) << other;
    }
    EXPECT_EQ(nullptr, model_find_by_name(nullptr));
}

TEST_F(ModelTableTest, ModelsComeFromTheSecondSectionOnly) {
    sdktest::writeModelFile(kSampleFile);
    load();
    ASSERT_EQ(3, model_table().count);

    const ModelEntry* z300 = model_find_by_name("Z300");
    ASSERT_NE(nullptr, z300);
    EXPECT_EQ(4098, z300->id);
    EXPECT_STREQ("ZELT", z300->family);
    EXPECT_STREQ("ZELT Z300", z300->combined);
    EXPECT_STREQ("ZELT Z300 Receipt Printer", z300->description);
    EXPECT_EQ(-5, z300->values[0]);
    EXPECT_EQ(8, z300->values[3]);
    EXPECT_FLOAT_EQ(1.5f, z300->factor);
    EXPECT_EQ(z300, model_find_by_id(4098));

    EXPECT_NE(nullptr, model_find_by_name("Z200"));
    EXPECT_NE(nullptr, model_find_by_name("ANY"));
    EXPECT_EQ(nullptr, model_find_by_name("BEFORE"));  // before any section
    EXPECT_EQ(nullptr, model_find_by_name("Z400"));    // third section
    EXPECT_EQ(nullptr, model_find_by_id(4099));
    // Only the model name column names a model.
    EXPECT_EQ(nullptr, model_find_by_name("ZELT Z200"));
    EXPECT_EQ(nullptr, model_find_by_name("ZELT Z200 Label Printer"));
}

TEST_F(ModelTableTest, SettingsKeepTheFirstWordOnEachSide) {
    sdktest::writeModelFile(kSampleFile);
    load();
    const ModelTable& table = model_table();
    ASSERT_EQ(2, table.settingCount);
    EXPECT_STREQ("Language", table.settings[0].key);
    EXPECT_STREQ("EN", table.settings[0].value);
    EXPECT_STREQ("Timeout", table.settings[1].key);
    EXPECT_STREQ("500", table.settings[1].value);
}

TEST_F(ModelTableTest, SettingsStopAtTwentyAndOverlongWordsAreNotKept) {
    std::string text = "[s]\n";
    text += std::string(64, 'k') + "=long key\n";
    text += "longvalue=" + std::string(64, 'v') + "\n";
    for (int i = 0; i < 25; ++i) {
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    }
    text += "[m]\n" + modelLine(1, "M1");
    sdktest::writeModelFile(text);
    load();
    const ModelTable& table = model_table();
    ASSERT_EQ(20, table.settingCount);
    EXPECT_STREQ("longvalue", table.settings[0].key);
    EXPECT_STREQ("", table.settings[0].value);
    EXPECT_STREQ("key18", table.settings[19].key);
    EXPECT_NE(nullptr, model_find_by_name("M1"));
}

TEST_F(ModelTableTest, AnyLineEndingSeparatesLines) {
    struct Case {
        const char* name;
        const char* breakText;
    };
    const Case cases[] = {{"LF", "\n"}, {"CR", "\r"}, {"CRLF", "\r\n"},
                          {"LFCR", "\n\r"}, {"blank lines", "\r\n\r\n\n"}};
    for (const Case& c : cases) {
        const std::string br = c.breakText;
        sdktest::writeModelFile("[s]" + br + "a=b" + br + "[m]" + br +
                                "1,F,M1,F M1,d,1,2,3,4,0.5" + br + "2,F,M2,F M2,d,1,2,3,4,0.5");
        load();
        EXPECT_EQ(3, model_table().count) << c.name;
        EXPECT_EQ(1, model_table().settingCount) << c.name;
        EXPECT_NE(nullptr, model_find_by_name("M2")) << c.name;
        model_table_release();
    }
}

TEST_F(ModelTableTest, NamesOfSixtyFourCharactersAreLeftEmpty) {
    const std::string longest(63, 'a');
    const std::string tooLong(64, 'b');
    sdktest::writeModelFile("[s]\n[m]\n" + modelLine(1, longest) + modelLine(2, tooLong) + "3," +
                            tooLong + ",M3," + tooLong + "," + tooLong + ",1,2,3,4,0.5\n");
    load();
    ASSERT_EQ(4, model_table().count);
    EXPECT_EQ(1, model_find_by_name(longest.c_str())->id);
    EXPECT_EQ(nullptr, model_find_by_name(tooLong.c_str()));
    EXPECT_EQ(nullptr, model_find_by_name(tooLong.substr(0, 63).c_str()));
    EXPECT_STREQ("", model_find_by_id(2)->model);
    const ModelEntry* m3 = model_find_by_name("M3");
    ASSERT_NE(nullptr, m3);
    EXPECT_STREQ("", m3->family);
    EXPECT_STREQ("", m3->combined);
    EXPECT_STREQ("", m3->description);
    EXPECT_FLOAT_EQ(0.5f, m3->factor);
}

TEST_F(ModelTableTest, TheEarlierOfTwoEqualModelNamesWins) {
    sdktest::writeModelFile("[s]\n[m]\n" + modelLine(10, "SAME") + modelLine(11, "SAME"));
    load();
    ASSERT_EQ(3, model_table().count);
    EXPECT_EQ(10, model_find_by_name("SAME")->id);
}

TEST_F(ModelTableTest, ModelLinesNeedTenFields) {
    sdktest::writeModelFile(
        "[s]\n[m]\n"
        "1,F,NINE,F NINE,d,1,2,3,4\n"
        "2,F,ELEVEN,F ELEVEN,d,1,2,3,4,0.25,extra\n"
        "x,F,TEXTNUMBERS,F T,d,y,2,z,4,w\n"
        " 7,F,BLANKS, F B ,d, 8 ,2,3,4, 2.5\n");
    load();
    EXPECT_EQ(nullptr, model_find_by_name("NINE"));
    const ModelEntry* eleven = model_find_by_name("ELEVEN");
    ASSERT_NE(nullptr, eleven);
    EXPECT_FLOAT_EQ(0.25f, eleven->factor);
    // Numbers are read as by "%d" and "%f": no digits reads as 0.
    const ModelEntry* text = model_find_by_name("TEXTNUMBERS");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0, text->id);
    EXPECT_EQ(0, text->values[0]);
    EXPECT_EQ(2, text->values[1]);
    EXPECT_FLOAT_EQ(0.0f, text->factor);
    // Names are taken as they stand, blanks included; numbers skip blanks.
    const ModelEntry* blanks = model_find_by_name("BLANKS");
    ASSERT_NE(nullptr, blanks);
    EXPECT_EQ(7, blanks->id);
    EXPECT_STREQ(" F B ", blanks->combined);
    EXPECT_EQ(8, blanks->values[0]);
    EXPECT_FLOAT_EQ(2.5f, blanks->factor);
}

TEST_F(ModelTableTest, BadContentLeavesTheBuiltInEntryAlone) {
    struct Case {
        const char* name;
        std::string stored;
    };
    std::string binary;
    for (int i = 0; i < 2000; ++i) {
        binary += static_cast<char>((i * 37 + 11) & 0xFF);
    }
    const Case cases[] = {
        {"empty file", ""},
        {"plain text never scrambled", kSampleFile},
        {"binary noise", binary},
    };
    for (const Case& c : cases) {
        sdktest::writeFile("sdkconfig", c.stored);
        load();
        EXPECT_NE(nullptr, model_find_by_name("ANY")) << c.name;
        EXPECT_EQ(nullptr, model_find_by_name("Z200")) << c.name;
        model_table_release();
    }
}

TEST_F(ModelTableTest, TableHoldsAtMost511ModelsOfTheFile) {
    std::string text = "[s]\n[m]\n";
    for (int i = 1; i <= 600; ++i) {
        text += modelLine(i, "M" + std::to_string(i));
    }
    sdktest::writeModelFile(text);
    load();
    EXPECT_EQ(kModelTableCapacity, model_table().count);
    EXPECT_NE(nullptr, model_find_by_name("M511"));
    EXPECT_EQ(nullptr, model_find_by_name("M512"));
}

TEST_F(ModelTableTest, LinesAfterThe1024thAreIgnored) {
    // Line 0 opens the settings, lines 1..1000 are no settings, line 1001
    // opens the models: lines 1002..1023 are read, later ones are not.
    std::string text = "[s]\n";
    for (int i = 0; i < 1000; ++i) {
        text += "filler\n";
    }
    text += "[m]\n";
    for (int line = 1002; line < 1040; ++line) {
        text += modelLine(line, "L" + std::to_string(line));
    }
    sdktest::writeModelFile(text);
    load();
    EXPECT_NE(nullptr, model_find_by_name("L1002"));
    EXPECT_NE(nullptr, model_find_by_name("L1023"));
    EXPECT_EQ(nullptr, model_find_by_name("L1024"));
    EXPECT_EQ(1 + 22, model_table().count);
}

TEST_F(ModelTableTest, OnlyWholeLinesWithinTheFirst51200BytesAreRead) {
    std::string text = "[s]\n[m]\n";
    int lastWhole = 0;
    int line = 0;
    while (text.size() < 60000) {
        ++line;
        const std::string next =
            modelLine(line, "M" + std::to_string(line) + std::string(40, 'x'));
        if (text.size() + next.size() <= 51200) {
            lastWhole = line;
        }
        text += next;
    }
    sdktest::writeModelFile(text);
    load();
    const std::string pad(40, 'x');
    EXPECT_NE(nullptr, model_find_by_name(("M" + std::to_string(lastWhole) + pad).c_str()));
    EXPECT_EQ(nullptr, model_find_by_name(("M" + std::to_string(lastWhole + 1) + pad).c_str()));
    EXPECT_EQ(1 + lastWhole, model_table().count);
}

TEST_F(ModelTableTest, TheLastReleaseFreesTheTableAndTheNextLoadReadsTheFileAgain) {
    sdktest::writeModelFile("[s]\n[m]\n" + modelLine(1, "OLD"));
    load();
    load();
    sdktest::writeModelFile("[s]\n[m]\n" + modelLine(2, "NEW"));
    ASSERT_EQ(0, model_table_release());
    EXPECT_NE(nullptr, model_find_by_name("OLD"));  // still the first reading

    ASSERT_EQ(0, model_table_release());
    EXPECT_EQ(0, model_table().count);
    EXPECT_EQ(nullptr, model_find_by_name("ANY"));
    EXPECT_EQ(0, model_table_release());  // nothing left to release
    EXPECT_EQ(0, model_table().references);

    load();
    EXPECT_EQ(nullptr, model_find_by_name("OLD"));
    EXPECT_NE(nullptr, model_find_by_name("NEW"));
    EXPECT_EQ(1, model_table().references);
}

}  // namespace
