/*
 * Loads the library and binds metaCall by name. Any failure leaves metaCall_ null, which ok()
 * reports, and puts the reason in error_.
 */
#include "PluginLibrary.h"

PluginLibrary::PluginLibrary(const std::string& path)
{
    module_ = LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        error_ = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return;
    }
    metaCall_ = reinterpret_cast<MetaCallFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "metaCall")));
    // A module without metaCall stays loaded until the destructor frees it.
    if (metaCall_ == nullptr)
        error_ = path + " exports no metaCall";
}

PluginLibrary::~PluginLibrary()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}
