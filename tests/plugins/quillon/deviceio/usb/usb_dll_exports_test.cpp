// The USB exports as a program that loads Brevlin.dll sees them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ListUsb = int(__cdecl*)(char*, int, int*, int);
using GetVidPid = int(__cdecl*)(char*);

// Loads the DLL by name before each test and frees it afterwards, so each test finds its exports
// afresh. A failed load stops the test and shows GetLastError().
class BrevlinDll : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("Brevlin.dll");
        ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    template <class Function>
    Function find(const char* name) const {
        // Through the generic function type, which may be cast to any other.
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    }

    HMODULE module_ = nullptr;
};

TEST_F(BrevlinDll, ListsNoUsbPrinterUnderWine) {
    auto list_usb = find<ListUsb>("zelt_io_list_usb");
    ASSERT_NE(list_usb, nullptr);
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    int length = -1;
    // The 'x' fill shows that flag 0 writes an empty, terminated list and sets length to 0.
    EXPECT_EQ(list_usb(buffer, sizeof buffer, &length, 0), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0);
    std::strcpy(buffer, "USB001");
    // With "USB001" in the buffer, flag 1 returns -8 and flag 2 returns -4.
    EXPECT_EQ(list_usb(buffer, sizeof buffer, &length, 1), -8);
    EXPECT_EQ(list_usb(buffer, sizeof buffer, &length, 2), -4);
}

TEST_F(BrevlinDll, FindsNoVendorAndProductIdUnderWine) {
    auto get_vidpid = find<GetVidPid>("zelt_io_get_vidpid");
    ASSERT_NE(get_vidpid, nullptr);
    char out[256] = {};
    // A buffer gets -8 when no printer is present, while a null buffer is refused with -1.
    EXPECT_EQ(get_vidpid(out), -8);
    EXPECT_EQ(get_vidpid(nullptr), -1);
}

}  // namespace
