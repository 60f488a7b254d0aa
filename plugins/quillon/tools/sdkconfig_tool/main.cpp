// sdkconfig-tool: makes the scrambled model file "sdkconfig" that Brevlin.dll
// reads from the current directory, and turns such a file back into text.
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugins/quillon/deviceio/sdk/ConfigCipher.h"

namespace {

// Printed to standard error, with exit code 2, for a wrong argument count or an unknown command
// word.
const char kUsage[] =
    "usage: sdkconfig-tool scramble <text file> <model file>\n"
    "       sdkconfig-tool unscramble <model file> <text file>\n"
    "\n"
    "The model file is named \"sdkconfig\" and lies in the current directory of\n"
    "the program that uses Brevlin.dll. Its text: lines before the first line\n"
    "holding \"[\" are ignored; the first section holds settings (key=value), the\n"
    "second one model per line:\n"
    "  id,family,model,combined name,description,value1,value2,value3,value4,factor\n"
    "for example 4097,ZELT,Z200,ZELT Z200,ZELT Z200 Label Printer,1,2,3,4,0.125\n"
    "Printers are created by the model (third field); names have at most 63\n"
    "characters. The model \"ANY\" is built in.\n";

// Appends the whole file in 4096-byte chunks. Returns false when the file cannot be opened or a
// read error is flagged; an empty file succeeds with no data.
bool readFile(const char* path, std::vector<unsigned char>& data) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool writeFile(const char* path, const std::vector<unsigned char>& data) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose is checked too, because buffered bytes may only fail to reach the file when they are
    // flushed on close.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Anything other than the two command words is refused; the match is exact and case-sensitive.
    const bool scramble = std::strcmp(argv[1], "scramble") == 0;
    if (!scramble && std::strcmp(argv[1], "unscramble") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::vector<unsigned char> data;
    // A failed read exits with 1 before the output file is opened or created.
    if (!readFile(argv[2], data)) {
        std::fprintf(stderr, "sdkconfig-tool: cannot read %s\n", argv[2]);
        return 1;
    }
    // Both functions get only the buffer's pointer and size, so the written file always has the
    // same length as the file read.
    if (scramble) {
        config_scramble(data.data(), data.size());
    } else {
        config_unscramble(data.data(), data.size());
    }
    if (!writeFile(argv[3], data)) {
        std::fprintf(stderr, "sdkconfig-tool: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
