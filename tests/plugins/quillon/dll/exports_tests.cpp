// The export table: every zelt_ function under its plain C name.
#include "brevlin_dll.h"

#include <string.h>

namespace {

// Every name a caller may look up; the count check below fails when an entry is added or removed
// without changing it.
const char* const kExports[] = {
    "zelt_init",
    "zelt_deinit",
    "zelt_get_io_version",
    "zelt_get_last_error",
    "zelt_set_last_error",
    "zelt_io_port_creator",
    "zelt_io_port_creator2",
    "zelt_io_port_destroy",
    "zelt_io_set_uri",
    "zelt_io_get_uri",
    "zelt_io_open",
    "zelt_io_close",
    "zelt_io_kill",
    "zelt_io_flush",
    "zelt_io_set_timeout",
    "zelt_io_get_timeout",
    "zelt_io_write",
    "zelt_io_read",
    "zelt_io_readexist",
    "zelt_io_control",
    "zelt_format_error_ansi",
    "zelt_format_error_wchar",
    "zelt_io_format_error",
    "zelt_io_uri_clear",
    "zelt_io_uri_from_str",
    "zelt_io_uri_to_str",
    "zelt_io_uri_get_option",
    "zelt_io_uri_get_str",
    "zelt_io_uri_add_value_str",
    "zelt_io_uri_add_value_int",
    "zelt_io_list_usb",
    "zelt_io_get_vidpid",
};

TEST(DllExports, LoadsByNameAndExportsEveryPortFunction)
{
    ASSERT_NE(nullptr, BrevlinDll::instance().module()) << "LoadLibraryA(\"Brevlin.dll\") failed";
    for (const char* name : kExports)
        EXPECT_NE(nullptr, GetProcAddress(BrevlinDll::instance().module(), name)) << name;
    EXPECT_EQ(32u, sizeof kExports / sizeof kExports[0]);
}

// A leading underscore and an @ byte-count suffix are the decorated forms, and none of them may
// resolve.
TEST(DllExports, NamesCarryNoDecoration)
{
    HMODULE dll = BrevlinDll::instance().module();
    ASSERT_NE(nullptr, dll);
    EXPECT_EQ(nullptr, GetProcAddress(dll, "_zelt_init"));
    EXPECT_EQ(nullptr, GetProcAddress(dll, "zelt_init@0"));
    EXPECT_EQ(nullptr, GetProcAddress(dll, "_zelt_io_open@4"));
}

TEST(DllLibrary, VersionLastErrorAndReferences)
{
    char version[16];
    memset(version, '#', sizeof version);
    EXPECT_EQ(-1, ZELT(zelt_get_io_version)(version, 7));
    EXPECT_EQ('#', version[0]);
    EXPECT_EQ(0, ZELT(zelt_get_io_version)(version, 8));
    EXPECT_STREQ("1.0.1.3", version);
    EXPECT_EQ('#', version[8]);

    // Zero at load; this is the only test that changes it, and it restores it.
    EXPECT_EQ(0, ZELT(zelt_get_last_error)());
    // Setting returns the value just set.
    EXPECT_EQ(-9, ZELT(zelt_set_last_error)(-9));
    EXPECT_EQ(-9, ZELT(zelt_get_last_error)());
    EXPECT_EQ(0, ZELT(zelt_set_last_error)(0));

    EXPECT_EQ(1, ZELT(zelt_init)());
    EXPECT_EQ(1, ZELT(zelt_deinit)());
}

}  // namespace
