#include "service/FirmwareVersionFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/Paths.h"

namespace {

const size_t OutSize = 128;
const size_t VersionMax = 63;

// The next piece of at most 127 characters, without its line end; false at
// the end of the file.
bool ReadLine(std::FILE* file, std::string& line)
{
    char buffer[128];
    if (!std::fgets(buffer, sizeof buffer, file))
        return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return true;
}

// The value of a line that begins with key and holds "=": everything after
// the first "=". A value longer than versions may be is cut, as the version
// fields hold at most 63 characters.
std::string KeyValue(const std::string& line, const char* key, size_t maxLength)
{
    if (line.compare(0, std::strlen(key), key) != 0)
        return "";
    const auto equals = line.find('=');
    if (equals == std::string::npos)
        return "";
    return line.substr(equals + 1, maxLength);
}

}  // namespace

void ReadFirmwareVersionConfig(char* out)
{
    const std::string path = mylib::GetExeDirectory(false) + "/FirmwareVersion";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        // The full-width colon of the original text, in code page 936.
        LogError("Error opening file\xA3\xBA%s", path);
        return;
    }

    std::string line;
    std::string updateVersion;
    if (ReadLine(file, line))
        updateVersion = KeyValue(line, "UpdateVersion", VersionMax);

    while (ReadLine(file, line)) {
        if (KeyValue(line, "Version", VersionMax) != updateVersion)
            continue;
        if (!ReadLine(file, line))
            break;
        if (line.compare(0, std::strlen("FileName"), "FileName") == 0) {
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                std::strncpy(out, line.c_str() + equals + 1, OutSize - 1);
            std::fclose(file);
            return;
        }
    }
    std::fclose(file);
}
