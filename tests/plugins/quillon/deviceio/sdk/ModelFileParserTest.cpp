// The plain text of the model file read into a table of the test's own:
// sections, settings, model rows and the limits of each.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugins/quillon/deviceio/sdk/ModelFileParser.h"

namespace {

using Setting = std::pair<std::string, std::string>;

// A zeroed table (vectors value-initialise their entries) with the process table's capacities, as the parser gets
// it, filled from one text.
class Parsed {
public:
    // Sizes both vectors to the process table's capacities and sets the count to entriesBefore, so
    // the parser appends after that many zeroed entries. The parse runs once, here, and the
    // accessors only read its result. table_ points into entries_ and settings_, so a copy of a
    // Parsed would still point at the original's storage.
    explicit Parsed(const std::string& text, int entriesBefore = 0)
        : entries_(kModelTableCapacity), settings_(kModelSettingCapacity) {
        table_.entries = entries_.data();
        table_.count = entriesBefore;
        table_.settings = settings_.data();
        // The text goes in as pointer and size, so no terminator is relied on and the last line
        // may end without a line break.
        model_file_parse(text.data(), text.size(), table_);
    }

    int models() const { return table_.count; }
    // No bounds check: index must stay below models().
    const ModelEntry& model(int index) const { return table_.entries[index]; }
    int settings() const { return table_.settingCount; }
    // Key and value of one setting.
    Setting setting(int index) const {
        return {table_.settings[index].key, table_.settings[index].value};
    }

private:
    std::vector<ModelEntry> entries_;
    std::vector<ModelSetting> settings_;
    ModelTable table_{};
};

// Builds a row of exactly ten comma-separated fields: id, family, model, combined name,
// description, four integers and the factor 0.5, ending in LF. For example, modelLine(7, "M7")
// gives "7,FAM,M7,FAM M7,desc,1,2,3,4,0.5\n".
std::string modelLine(int id, const std::string& model) {
    return std::to_string(id) + ",FAM," + model + ",FAM " + model + ",desc,1,2,3,4,0.5\n";
}

TEST(ModelFileParser, RowsOfTheSecondSectionBecomeModelsFieldByField) {
    const Parsed parsed(
        "Model file of the test printers\r\n"
        "4000,ZELT,BEFORE,ZELT BEFORE,ignored before any section,1,2,3,4,1.0\r\n"
        "[Settings]\r\n"
        "Language=EN\r\n"
        "[Models]\r\n"
        "4097,ZELT,Z200,ZELT Z200,ZELT Z200 Label Printer,1,2,3,4,0.125\r\n"
        "4098,ZELT,Z300,ZELT Z300,ZELT Z300 Receipt Printer,-5,6,7,8,1.5\r\n"
        // A "[" anywhere in a line starts a section.
        "Other models [ignored]\r\n"
        "4099,ZELT,Z400,ZELT Z400,third section,1,2,3,4,0.5\r\n");
    // Only two of the four rows are entered. The 4000 row comes before any section, and the 4099
    // row sits in a third section, opened by the "[" in "Other models [ignored]".
    ASSERT_EQ(2, parsed.models());

    const ModelEntry& z200 = parsed.model(0);
    EXPECT_EQ(4097, z200.id);
    EXPECT_STREQ("Z200", z200.model);
    EXPECT_FLOAT_EQ(0.125f, z200.factor);

    const ModelEntry& z300 = parsed.model(1);
    EXPECT_EQ(4098, z300.id);
    EXPECT_STREQ("ZELT", z300.family);
    EXPECT_STREQ("Z300", z300.model);
    EXPECT_STREQ("ZELT Z300", z300.combined);
    EXPECT_STREQ("ZELT Z300 Receipt Printer", z300.description);
    EXPECT_EQ(-5, z300.values[0]);
    EXPECT_EQ(6, z300.values[1]);
    EXPECT_EQ(7, z300.values[2]);
    EXPECT_EQ(8, z300.values[3]);
    EXPECT_FLOAT_EQ(1.5f, z300.factor);

    ASSERT_EQ(1, parsed.settings());
    EXPECT_EQ(Setting("Language", "EN"), parsed.setting(0));
}

TEST(ModelFileParser, ModelsAreAppendedAfterWhatTheTableHolds) {
    // Entry 0 stands for a model already in the table. The section names differ from those above
    // and still work, because sections count by order.
    const Parsed parsed("[s]\n[m]\n" + modelLine(7, "M7"), 1);
    ASSERT_EQ(2, parsed.models());
    EXPECT_EQ(0, parsed.model(0).id);  // left as it was
    EXPECT_STREQ("M7", parsed.model(1).model);
}

TEST(ModelFileParser, SettingsKeepTheFirstWordOnEachSide) {
    const Parsed parsed(
        "[Settings]\r\n"
        "Language=EN\r\n"
        "  Timeout = 500 extra\r\n"
        "no equals sign here\r\n"
        " = no key\r\n"
        "Empty=\r\n"
        "[Models]\r\n");
    // Three of the six lines count. "no equals sign here" has no '=', and " = no key" has nothing
    // before the '='. "  Timeout = 500 extra" loses its blanks and the word after 500, and
    // "Empty=" keeps an empty value.
    ASSERT_EQ(3, parsed.settings());
    EXPECT_EQ(Setting("Language", "EN"), parsed.setting(0));
    EXPECT_EQ(Setting("Timeout", "500"), parsed.setting(1));
    EXPECT_EQ(Setting("Empty", ""), parsed.setting(2));
    EXPECT_EQ(0, parsed.models());
}

TEST(ModelFileParser, SettingsStopAtTwentyAndOverlongWordsAreNotKept) {
    std::string text = "[s]\n";
    text += std::string(64, 'k') + "=long key\n";
    text += std::string(63, 'k') + "=longest key\n";
    text += "longvalue=" + std::string(64, 'v') + "\n";
    for (int i = 0; i < 25; ++i) {
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    }
    text += "[m]\n" + modelLine(1, "M1");
    const Parsed parsed(text);
    // Trace: the 64-character key is dropped and the 63-character key becomes setting 0. longvalue
    // is setting 1, with its 64-character value emptied. key0 to key17 fill slots 2 to 19, and
    // key18 to key24 find no room, yet the models section is still read.
    ASSERT_EQ(kModelSettingCapacity, parsed.settings());
    EXPECT_EQ(Setting(std::string(63, 'k'), "longest"), parsed.setting(0));
    EXPECT_EQ(Setting("longvalue", ""), parsed.setting(1));
    EXPECT_EQ(Setting("key17", "17"), parsed.setting(19));
    EXPECT_EQ(1, parsed.models());
}

TEST(ModelFileParser, AnyLineEndingSeparatesLines) {
    struct Case {
        const char* name;
        const char* breakText;
    };
    const Case cases[] = {{"LF", "\n"}, {"CR", "\r"}, {"CRLF", "\r\n"},
                          {"LFCR", "\n\r"}, {"blank lines", "\r\n\r\n\n"}};
    for (const Case& c : cases) {
        const std::string br = c.breakText;
        // The last line needs no line end.
        const Parsed parsed("[s]" + br + "a=b" + br + "[m]" + br + "1,F,M1,F M1,d,1,2,3,4,0.5" +
                            br + "2,F,M2,F M2,d,1,2,3,4,0.5");
        // Each break form, runs of blank lines included, yields the same two models and one
        // setting. The last row has no line end and is still entered whole, with its factor read
        // as 0.5.
        ASSERT_EQ(2, parsed.models()) << c.name;
        EXPECT_STREQ("M1", parsed.model(0).model) << c.name;
        EXPECT_STREQ("M2", parsed.model(1).model) << c.name;
        EXPECT_FLOAT_EQ(0.5f, parsed.model(1).factor) << c.name;
        ASSERT_EQ(1, parsed.settings()) << c.name;
        EXPECT_EQ(Setting("a", "b"), parsed.setting(0)) << c.name;
    }
}

TEST(ModelFileParser, NamesOfSixtyFourCharactersAreLeftEmpty) {
    const std::string longest(63, 'a');
    const std::string tooLong(64, 'b');
    const Parsed parsed("[s]\n[m]\n" + modelLine(1, longest) + modelLine(2, tooLong) + "3," +
                        tooLong + ",M3," + tooLong + "," + tooLong + ",1,2,3,4,0.5\n");
    // All three rows are entered. A 64-character name empties only that field, and the row keeps
    // its id, its other fields and its numbers.
    ASSERT_EQ(3, parsed.models());
    EXPECT_EQ(longest, parsed.model(0).model);
    EXPECT_EQ(2, parsed.model(1).id);
    EXPECT_STREQ("", parsed.model(1).model);
    const ModelEntry& m3 = parsed.model(2);
    EXPECT_STREQ("M3", m3.model);
    EXPECT_STREQ("", m3.family);
    EXPECT_STREQ("", m3.combined);
    EXPECT_STREQ("", m3.description);
    EXPECT_EQ(4, m3.values[3]);
    EXPECT_FLOAT_EQ(0.5f, m3.factor);
}

TEST(ModelFileParser, ModelLinesNeedTenFields) {
    const Parsed parsed(
        "[s]\n[m]\n"
        "1,F,NINE,F NINE,d,1,2,3,4\n"
        "2,F,ELEVEN,F ELEVEN,d,1,2,3,4,0.25,extra\n"
        "x,F,TEXTNUMBERS,F T,d,y,2,z,4,w\n"
        " 7,F,BLANKS, F B ,d, 8 ,2,3,4, 2.5\n");
    // Three of the four rows are entered: a row of nine fields is refused, while one of eleven is
    // accepted with the extra field ignored.
    ASSERT_EQ(3, parsed.models());
    const ModelEntry& eleven = parsed.model(0);
    EXPECT_STREQ("ELEVEN", eleven.model);
    EXPECT_FLOAT_EQ(0.25f, eleven.factor);
    // Numbers are read as by "%d" and "%f": no digits reads as 0.
    const ModelEntry& text = parsed.model(1);
    EXPECT_STREQ("TEXTNUMBERS", text.model);
    EXPECT_EQ(0, text.id);
    EXPECT_EQ(0, text.values[0]);
    EXPECT_EQ(2, text.values[1]);
    EXPECT_EQ(0, text.values[2]);
    EXPECT_FLOAT_EQ(0.0f, text.factor);
    // Names are taken as they stand, blanks included; numbers skip blanks.
    const ModelEntry& blanks = parsed.model(2);
    EXPECT_STREQ("BLANKS", blanks.model);
    EXPECT_EQ(7, blanks.id);
    EXPECT_STREQ(" F B ", blanks.combined);
    EXPECT_EQ(8, blanks.values[0]);
    EXPECT_FLOAT_EQ(2.5f, blanks.factor);
}

TEST(ModelFileParser, ModelsStopWhenTheTableIsFull) {
    std::string text = "[s]\n[m]\n";
    for (int i = 1; i <= 5; ++i) {
        text += modelLine(i, "M" + std::to_string(i));
    }
    // The table starts two short of full, so M1 and M2 take the last two slots. M3 to M5 are
    // dropped, and the earlier entries stay untouched.
    const Parsed parsed(text, kModelTableCapacity - 2);
    ASSERT_EQ(kModelTableCapacity, parsed.models());
    EXPECT_STREQ("M1", parsed.model(kModelTableCapacity - 2).model);
    EXPECT_STREQ("M2", parsed.model(kModelTableCapacity - 1).model);
}

TEST(ModelFileParser, LinesAfterThe1024thAreIgnored) {
    // Line 0 opens the settings, lines 1..1000 are no settings, line 1001
    // opens the models: lines 1002..1023 are read, later ones are not.
    std::string text = "[s]\n";
    for (int i = 0; i < 1000; ++i) {
        text += "filler\n";
    }
    text += "[m]\n";
    // Each row's id is its zero-based line index in the text, so the ids read back show which
    // lines were still read.
    for (int line = 1002; line < 1040; ++line) {
        text += modelLine(line, "L" + std::to_string(line));
    }
    const Parsed parsed(text);
    ASSERT_EQ(kModelFileMaxLines - 1002, parsed.models());
    EXPECT_EQ(1002, parsed.model(0).id);
    EXPECT_EQ(kModelFileMaxLines - 1, parsed.model(parsed.models() - 1).id);
}

}  // namespace
