#include <gtest/gtest.h>

#include <string>

#include "SdkTestSupport.h"
#include "plugins/quillon/deviceio/sdk/ModelTable.h"
#include "zelt_io.h"

namespace {

const char kSampleFile[] =
    "[Settings]\r\n"
    "Language=EN\r\n"
    "[Models]\r\n"
    "4097,ZELT,Z200,ZELT Z200,ZELT Z200 Label Printer,1,2,3,4,0.125\r\n"
    "4098,ZELT,Z300,ZELT Z300,ZELT Z300 Receipt Printer,-5,6,7,8,1.5\r\n";

// Holds the library for a test, in a private working directory, and gives
// back the table references the test took.
class ModelTableTest : public ::testing::Test {
protected:
    void SetUp() override { zelt_init(); }
    void TearDown() override {
        while (held_ > 0) {
            release();
        }
        EXPECT_EQ(nullptr, model_find_by_name("ANY")) << "the last release keeps the table";
        zelt_deinit();
    }

    void load() {
        ASSERT_EQ(0, model_table_load());
        ++held_;
    }
    void release() {
        ASSERT_EQ(0, model_table_release());
        --held_;
    }

    sdktest::ScratchDirectory dir_;
    int held_ = 0;
};

std::string modelLine(int id, const std::string& model) {
    return std::to_string(id) + ",FAM," + model + ",FAM " + model + ",desc,1,2,3,4,0.5\n";
}

TEST_F(ModelTableTest, WithoutModelFileOnlyTheBuiltInEntryExists) {
    load();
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
    EXPECT_EQ(nullptr, model_find_by_id(0));
}

TEST_F(ModelTableTest, ModelsOfTheScrambledFileJoinTheBuiltInEntry) {
    sdktest::writeModelFile(kSampleFile);
    load();
    const ModelEntry* z300 = model_find_by_name("Z300");
    ASSERT_NE(nullptr, z300);
    EXPECT_EQ(4098, z300->id);
    EXPECT_STREQ("ZELT Z300 Receipt Printer", z300->description);
    EXPECT_EQ(-5, z300->values[0]);
    EXPECT_FLOAT_EQ(1.5f, z300->factor);
    EXPECT_EQ(z300, model_find_by_id(4098));
    EXPECT_EQ(4097, model_find_by_name("Z200")->id);
    EXPECT_NE(nullptr, model_find_by_name("ANY"));
    // Only the model name column names a model.
    EXPECT_EQ(nullptr, model_find_by_name("ZELT"));
    EXPECT_EQ(nullptr, model_find_by_name("ZELT Z200"));
    EXPECT_EQ(nullptr, model_find_by_name("ZELT Z200 Label Printer"));
}

// A name too long for its field is not cut: no shorter name matches it.
TEST_F(ModelTableTest, NoModelIsFoundByANameTooLongForTheTable) {
    const std::string longest(63, 'a');
    const std::string tooLong(64, 'b');
    sdktest::writeModelFile("[s]\n[m]\n" + modelLine(1, longest) + modelLine(2, tooLong));
    load();
    EXPECT_EQ(1, model_find_by_name(longest.c_str())->id);
    EXPECT_EQ(nullptr, model_find_by_name(tooLong.c_str()));
    EXPECT_EQ(nullptr, model_find_by_name(tooLong.substr(0, 63).c_str()));
    EXPECT_STREQ("", model_find_by_id(2)->model);
}

TEST_F(ModelTableTest, TheEarlierOfTwoEqualModelNamesWins) {
    sdktest::writeModelFile("[s]\n[m]\n" + modelLine(10, "SAME") + modelLine(11, "SAME"));
    load();
    EXPECT_EQ(10, model_find_by_name("SAME")->id);
    EXPECT_STREQ("SAME", model_find_by_id(11)->model);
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
        release();
    }
}

TEST_F(ModelTableTest, TableHoldsAtMost511ModelsOfTheFile) {
    std::string text = "[s]\n[m]\n";
    for (int i = 1; i <= 600; ++i) {
        text += modelLine(i, "M" + std::to_string(i));
    }
    sdktest::writeModelFile(text);
    load();
    EXPECT_NE(nullptr, model_find_by_name("ANY"));
    EXPECT_NE(nullptr, model_find_by_name("M1"));
    EXPECT_NE(nullptr, model_find_by_name("M511"));
    EXPECT_EQ(nullptr, model_find_by_name("M512"));
    EXPECT_EQ(nullptr, model_find_by_id(512));
}

// The cut at 51,200 bytes falls inside the last field of a model line: had
// the cut line been read, it would have entered its model with a cut factor.
TEST_F(ModelTableTest, OnlyWholeLinesWithinTheFirst51200BytesAreRead) {
    const std::string head = "[s]\n[m]\n";
    // Lines of one length, long enough that the table has room for all
    // models of the first 51,200 bytes.
    auto line = [](int id) {
        const std::string number = std::to_string(100000 + id);
        return number + ",FAM,M" + number + ",combined," + std::string(60, 'd') +
               ",1,2,3,4,0.5000000000\n";
    };
    const std::size_t length = line(1).size();
    const std::size_t factorAt = line(1).rfind(',') + 1;
    // A first line padded so that the cut lands three bytes into a factor
    // (a pad beyond 63 characters only empties the description).
    const std::string firstStart = "1,FAM,FIRST,combined,";
    const std::string firstEnd = ",1,2,3,4,0.5\n";
    const std::size_t pad =
        (51200 - head.size() - firstStart.size() - firstEnd.size() - factorAt - 3) % length;
    const std::string first = firstStart + std::string(pad, 'd') + firstEnd;
    std::string text = head + first;
    int lastWhole = 0;
    for (int id = 1; text.size() < 60000; ++id) {
        if (text.size() + length <= 51200) {
            lastWhole = id;
        }
        text += line(id);
    }
    ASSERT_EQ(51200u, head.size() + first.size() + lastWhole * length + factorAt + 3);
    sdktest::writeModelFile(text);
    load();
    const std::string cutName = "M" + std::to_string(100000 + lastWhole + 1);
    EXPECT_NE(nullptr, model_find_by_name("FIRST"));
    EXPECT_NE(nullptr, model_find_by_name(("M" + std::to_string(100000 + lastWhole)).c_str()));
    EXPECT_EQ(nullptr, model_find_by_name(cutName.c_str()));
}

TEST_F(ModelTableTest, TheLastReleaseFreesTheTableAndTheNextLoadReadsTheFileAgain) {
    sdktest::writeModelFile("[s]\n[m]\n" + modelLine(1, "OLD"));
    load();
    load();
    sdktest::writeModelFile("[s]\n[m]\n" + modelLine(2, "NEW"));
    release();
    EXPECT_NE(nullptr, model_find_by_name("OLD"));  // still the first reading

    release();
    EXPECT_EQ(nullptr, model_find_by_name("ANY"));
    EXPECT_EQ(nullptr, model_find_by_name("OLD"));
    EXPECT_EQ(0, model_table_release());  // nothing left to release

    // The release with nothing held took nothing away from later loads: one
    // load reads the corrected file, and one release frees it again.
    load();
    EXPECT_EQ(nullptr, model_find_by_name("OLD"));
    EXPECT_NE(nullptr, model_find_by_name("NEW"));
    release();
    EXPECT_EQ(nullptr, model_find_by_name("NEW"));
}

}  // namespace
