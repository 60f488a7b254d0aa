/*
 * Reads an INI-style file into memory as named sections of raw lines, and answers key lookups from
 * them. SetConfigPath must come before LoadConfig, which reads the whole file through
 * ReadConfigFile, splits it into lines and appends each section to a file-scope list. Lookups scan
 * that list without locking. Repeated loads add sections rather than replace them until
 * ClearConfig runs. GetConfigInt is built on GetConfigString, which skips comment lines and strips
 * quotes or trailing comments.
 */
#include "service/ConfigFile.h"

#include <cstdio>
#include <cstdlib>

#include "libmvk/error/Exception.h"
#include "libmvk/error/MyLambdaGuard.h"
#include "libmvk/text/StringOperations.h"
#include "libmvk/util/CommentPrefixes.h"

namespace {

std::string configPath;
std::vector<IniSection> loadedConfig;

// The close task for ReadConfigFile's file; the guard holding it runs it when that scope ends.
class MVK_MyLambda_closeFile : public mylib::MVK_MyLambdaBase<void> {
public:
    explicit MVK_MyLambda_closeFile(std::FILE* file) : file_(file) {}
    void run() override { std::fclose(file_); }

private:
    std::FILE* file_;
};

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare clamps the count to the text's end, so a prefix longer than the text fails; for
    // example, "ab" against "abc" is not a match.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Cuts the value at the last occurrence of each comment marker in turn.
std::string CutTrailingComment(std::string value)
{
    for (const std::string& marker : CommentPrefixes) {
        const auto at = value.rfind(marker);
        if (at != std::string::npos)
            value.erase(at);
    }
    return mylib::Trim(value);
}

// The text between the opening quote and the next quote, whatever follows
// ("\"a ; b\" ; note" gives "a ; b"); without a closing quote the value
// is taken as it stands.
std::string Unquote(const std::string& value)
{
    // The search starts at index 1, so the opening quote is never taken as the closing one.
    const auto close = value.find('"', 1);
    if (close == std::string::npos)
        return value;
    return value.substr(1, close - 1);
}

}  // namespace

void SetConfigPath(const std::string& path)
{
    configPath = path;
}

std::string ReadConfigFile()
{
    std::FILE* file = std::fopen(configPath.c_str(), "r");
    if (!file)
        throw mylib::Exception(configPath.c_str(), "CAN NOT OPEN FILE");
    MVK_MyLambda_closeFile close(file);
    mylib::MyLambdaGuard guard(&close);

    if (std::fseek(file, 0, SEEK_END) != 0)
        throw mylib::Exception(configPath.c_str(), "CAN NOT GET FILE SIZE");
    const long size = std::ftell(file);
    if (size < 0)
        throw mylib::Exception(configPath.c_str(), "CAN NOT GET FILE SIZE");
    std::rewind(file);

    // Text mode turns CR LF into LF, so fewer bytes than the size may come.
    std::string text(static_cast<size_t>(size), '\0');
    text.resize(std::fread(&text[0], 1, text.size(), file));
    return text;
}

bool LoadConfig()
{
    std::string text;
    try {
        text = ReadConfigFile();
    } catch (...) {
        return false;
    }
    if (text.empty())
        return false;

    // Carriage returns are removed, so the split on LF alone gives the same lines for LF and CR LF
    // files.
    text = mylib::ReplaceAll(text, "\r", "");
    const std::vector<std::string> lines = mylib::SplitString(text, "\n", false);
    size_t i = 0;
    while (i < lines.size()) {
        const std::string trimmed = mylib::Trim(lines[i]);
        // Only lines before the first section reach this skip, because the inner loop below takes
        // every line up to the next one that starts with '['.
        if (trimmed.empty() || trimmed[0] != '[') {
            ++i;
            continue;
        }
        IniSection section;
        // The first and last characters are dropped: "[Base]" (size 6) gives substr(1, 4) =
        // "Base", and a lone "[" gives an empty name.
        section.name = trimmed.size() >= 2 ? trimmed.substr(1, trimmed.size() - 2) : "";
        // A line ends the section only if its first character is '['; an indented "  [x]" stays a
        // line of the current section.
        for (++i; i < lines.size() && !StartsWith(lines[i], "["); ++i)
            section.lines.push_back(lines[i]);
        loadedConfig.push_back(std::move(section));
    }
    return true;
}

void ClearConfig()
{
    loadedConfig.clear();
}

bool IsCommentLine(const std::string& line)
{
    const std::string trimmed = mylib::Trim(line);
    for (const std::string& marker : CommentPrefixes) {
        if (StartsWith(trimmed, marker))
            return true;
    }
    return false;
}

std::string GetConfigString(const std::string& key, const std::string& section)
{
    for (const IniSection& ini : loadedConfig) {
        if (ini.name != section)
            continue;
        for (const std::string& line : ini.lines) {
            // The key must start the raw line, so an indented setting is never found. A key that
            // is only a prefix, such as "thread" against "threadcount = 4", leaves "count = 4",
            // which the '=' check rejects.
            if (IsCommentLine(line) || key.empty() || !StartsWith(line, key))
                continue;
            std::string rest = mylib::Trim(line.substr(key.size()));
            if (rest.empty() || rest[0] != '=')
                continue;
            rest = mylib::Trim(rest.substr(1));
            if (rest.empty())
                continue;
            // When a value comes out empty, for example "key = ; note", the scan goes on to later
            // lines for the same key.
            rest = rest[0] == '"' ? Unquote(rest) : CutTrailingComment(rest);
            if (!rest.empty())
                return rest;
        }
    }
    return "";
}

int GetConfigInt(const std::string& key, const std::string& section, int defaultValue)
{
    const std::string value = GetConfigString(key, section);
    if (value.empty())
        return defaultValue;
    // atoi stops at the first non-digit: "4 workers" gives 4 and "x" gives 0.
    return std::atoi(value.c_str());
}
