// Brevlin.dll loaded the way a caller without its import library does:
// LoadLibraryA by name, each export through GetProcAddress.
#pragma once

#include "qz_printer.h"
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <windows.h>

class BrevlinDll {
public:
    static BrevlinDll& instance()
    {
        static BrevlinDll dll;
        return dll;
    }

    HMODULE module() const { return module_; }

    // The export of that name cast to the type of its declaration, or null.
    template <typename F>
    F find(const char* name) const
    {
        return module_ != nullptr ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)))
                                  : nullptr;
    }

private:
    BrevlinDll() : module_(LoadLibraryA("Brevlin.dll")) {}
    HMODULE module_;
};

// ZELT(zelt_io_open) is the DLL's zelt_io_open; a missing export fails the
// current test.
template <typename F>
F zelt_export(const char* name)
{
    F function = BrevlinDll::instance().find<F>(name);
    EXPECT_NE(nullptr, function) << name;
    return function;
}

#define ZELT(name) (*zelt_export<decltype(&::name)>(#name))

// QZ(QZInit) is the DLL's QZInit, likewise.
#define QZ(name) (*zelt_export<decltype(&::name)>(#name))
