// The printer models the printer-handle layer accepts: one built-in entry
// ("ANY") plus the models of the scrambled file "sdkconfig" in the current
// directory. One table per process, loaded by the first printer handle and
// freed when the last one goes.
#pragma once

struct ModelEntry {
    int id;
    char family[64];
    char model[64];  // the name printer handles are created by
    char combined[64];
    char description[64];
    int values[4];  // values[0] goes into a descriptor's model code
    float factor;
};

struct ModelSetting {
    char key[64];
    char value[64];
};

constexpr int kModelTableCapacity = 512;
constexpr int kModelSettingCapacity = 20;

struct ModelTable {
    ModelEntry* entries;  // room for kModelTableCapacity, null while empty
    int count;
    ModelSetting* settings;  // room for kModelSettingCapacity
    int settingCount;
    int references;
};

// The model file, read from the current directory.
constexpr const char* kModelFileName = "sdkconfig";

// Takes a reference; the first one builds the table (and reads the file).
// 0, or -9 when the table's memory cannot be allocated.
int model_table_load();

// Drops a reference; the last one frees the table. Always 0.
int model_table_release();

// The first entry whose model name equals name exactly, else null. Both
// look-ups search under the library lock; the entry stays valid while the
// caller holds a table reference.
ModelEntry* model_find_by_name(const char* name);

// The first entry with that id, else null.
ModelEntry* model_find_by_id(int id);
