/*
 * Turns the model file's text into table rows. splitLines cuts the text into non-empty line views.
 * model_file_parse then finds the lines holding "[" and hands the lines of the first section to
 * parseSetting and those of the second to parseModel. Those two copy and convert the text into the
 * table's next free slot. The views point into the caller's text, so that text must stay alive
 * until parsing returns.
 */
#include "plugins/quillon/deviceio/sdk/ModelFileParser.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kNameRoom = 64;

std::vector<std::string_view> splitLines(const char* text, std::size_t length) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The loop runs one step past the end, so a last line without a line end is still taken. CR
    // and LF each end a line and empty pieces are dropped, so "a\r\nb" gives "a" and "b". After
    // 1024 lines, the rest of the text is never looked at.
    for (std::size_t i = 0; i <= length && lines.size() < kModelFileMaxLines; ++i) {
        if (i == length || text[i] == '\r' || text[i] == '\n') {
            if (i > start) {
                lines.emplace_back(text + start, i - start);
            }
            start = i + 1;
        }
    }
    return lines;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        // Every comma splits, empty fields are kept and nothing is trimmed: "1, ZELT,,x" gives
        // "1", " ZELT", "" and "x". A line without commas gives one field.
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

// A text that does not fit its 64-byte field together with its terminator
// is left empty rather than cut: a cut model name could match another model.
void copyName(char (&out)[kNameRoom], std::string_view text) {
    if (text.size() < kNameRoom) {
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = '\0';
    } else {
        out[0] = '\0';
    }
}

int readInt(std::string_view field) {
    int value = 0;
    // The field is copied so that sscanf sees a terminated string. A field that does not start
    // with a number leaves the value 0.
    std::sscanf(std::string(field).c_str(), "%d", &value);
    return value;
}

float readFloat(std::string_view field) {
    float value = 0.0f;
    std::sscanf(std::string(field).c_str(), "%f", &value);
    return value;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view firstWord(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin])) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < text.size() && !isBlank(text[end])) {
        ++end;
    }
    return text.substr(begin, end - begin);
}

void parseSetting(std::string_view line, ModelTable& table) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || table.settingCount >= kModelSettingCapacity) {
        return;
    }
    const std::string_view key = firstWord(line.substr(0, equals));
    // The key is checked before a slot is taken, so an over-long key leaves no row behind. An
    // over-long value still takes a slot, with an empty value.
    if (key.empty() || key.size() >= kNameRoom) {
        return;
    }
    ModelSetting& setting = table.settings[table.settingCount++];
    copyName(setting.key, key);
    copyName(setting.value, firstWord(line.substr(equals + 1)));
}

// A line with fewer than ten fields is not a model: entering it would give
// a model with made-up zero values.
void parseModel(std::string_view line, ModelTable& table) {
    const std::vector<std::string_view> fields = splitFields(line);
    // Fields beyond the tenth are ignored. Names keep any spaces after the commas, and look-ups
    // compare them exactly.
    if (fields.size() < 10 || table.count >= kModelTableCapacity) {
        return;
    }
    ModelEntry& entry = table.entries[table.count++];
    entry.id = readInt(fields[0]);
    copyName(entry.family, fields[1]);
    copyName(entry.model, fields[2]);
    copyName(entry.combined, fields[3]);
    copyName(entry.description, fields[4]);
    for (int i = 0; i < 4; ++i) {
        entry.values[i] = readInt(fields[5 + i]);
    }
    entry.factor = readFloat(fields[9]);
}

}  // namespace

void model_file_parse(const char* text, std::size_t length, ModelTable& table) {
    const std::vector<std::string_view> lines = splitLines(text, length);

    std::vector<std::size_t> sections;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('[') != std::string_view::npos) {
            sections.push_back(i);
        }
    }

    // Example: the lines "x", "[a]", "k=1", "[b]", a model line and "[c]" give sections at 1, 3
    // and 5. "x" is never read, "k=1" becomes a setting, the model line becomes a model, and
    // everything from "[c]" on is dropped. A model line holding "[" would itself open a section
    // and end the model list.
    for (std::size_t s = 0; s < sections.size() && s < 2; ++s) {
        const std::size_t end = s + 1 < sections.size() ? sections[s + 1] : lines.size();
        for (std::size_t i = sections[s] + 1; i < end; ++i) {
            if (s == 0) {
                parseSetting(lines[i], table);
            } else {
                parseModel(lines[i], table);
            }
        }
    }
}
