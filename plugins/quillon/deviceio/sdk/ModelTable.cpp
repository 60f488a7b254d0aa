#include "plugins/quillon/deviceio/sdk/ModelTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugins/quillon/deviceio/io_driver.h"
#include "plugins/quillon/deviceio/sdk/ConfigCipher.h"
#include "plugins/quillon/deviceio/sdk/ModelFileParser.h"

namespace {

// The most of the model file that is read.
constexpr long kModelFileMaxBytes = 51200;

const ModelEntry kBuiltInEntry = {
    33026, "ZELT", "ANY", "ZELT ANY", "ZELT ANY Printer", {123, 2147483646, 8401, 1792}, 0.0625f};

ModelTable g_table;

// Reads the model file into the table. A missing or unreadable file leaves
// the built-in entry alone. Returns -9 when the work buffer is not to be had.
int readModelFile() {
    std::FILE* file = std::fopen(kModelFileName, "rb");
    if (file == nullptr) {
        return 0;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    std::rewind(file);
    if (length <= 0) {
        std::fclose(file);
        return 0;
    }
    const bool tooLong = length > kModelFileMaxBytes;
    if (tooLong) {
        length = kModelFileMaxBytes;
    }
    auto* text = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(length), 1));
    if (text == nullptr) {
        std::fclose(file);
        return ZELT_IO_ERR_NO_MEMORY;
    }
    std::size_t size = std::fread(text, 1, static_cast<std::size_t>(length), file);
    std::fclose(file);
    config_unscramble(text, size);
    // Beyond the limit only whole lines count: a cut model line would enter
    // a model with a cut name or value.
    if (tooLong) {
        while (size > 0 && text[size - 1] != '\r' && text[size - 1] != '\n') {
            --size;
        }
    }
    model_file_parse(reinterpret_cast<const char*>(text), size, g_table);
    std::free(text);
    return 0;
}

void freeTable() {
    std::free(g_table.entries);
    std::free(g_table.settings);
    g_table.entries = nullptr;
    g_table.settings = nullptr;
    g_table.count = 0;
    g_table.settingCount = 0;
}

int buildTable() {
    g_table.entries =
        static_cast<ModelEntry*>(std::calloc(kModelTableCapacity, sizeof(ModelEntry)));
    g_table.settings =
        static_cast<ModelSetting*>(std::calloc(kModelSettingCapacity, sizeof(ModelSetting)));
    if (g_table.entries == nullptr || g_table.settings == nullptr) {
        freeTable();
        return ZELT_IO_ERR_NO_MEMORY;
    }
    g_table.entries[0] = kBuiltInEntry;
    g_table.count = 1;
    const int result = readModelFile();
    if (result != 0) {
        freeTable();
    }
    return result;
}

class LibraryLock {
public:
    LibraryLock() { io_lock(); }
    ~LibraryLock() { io_unlock(); }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
};

}  // namespace

int model_table_load() {
    LibraryLock lock;
    if (g_table.count == 0) {
        const int result = buildTable();
        if (result != 0) {
            return result;
        }
    }
    ++g_table.references;
    return 0;
}

int model_table_release() {
    LibraryLock lock;
    if (g_table.references > 0 && --g_table.references == 0) {
        freeTable();
    }
    return 0;
}

ModelEntry* model_find_by_name(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // Another thread may be building or freeing the table.
    LibraryLock lock;
    for (int i = 0; i < g_table.count; ++i) {
        if (std::strcmp(g_table.entries[i].model, name) == 0) {
            return &g_table.entries[i];
        }
    }
    return nullptr;
}

ModelEntry* model_find_by_id(int id) {
    LibraryLock lock;
    for (int i = 0; i < g_table.count; ++i) {
        if (g_table.entries[i].id == id) {
            return &g_table.entries[i];
        }
    }
    return nullptr;
}
