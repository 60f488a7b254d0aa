// Brevlin.dll loaded at run time, with its plug-in entry bound by name.
#pragma once

#include <windows.h>

#include <string>

#include "qz_plugin.h"

class PluginLibrary {
public:
    // Loads the library at path; see ok() and error().
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();  // FreeLibrary
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool ok() const { return metaCall_ != nullptr; }
    // Why loading or binding failed.
    std::string error() const { return error_; }

    int metaCall(value request, value* response) const { return metaCall_(request, response); }

private:
    HMODULE module_ = nullptr;
    MetaCallFunction metaCall_ = nullptr;
    std::string error_;
};
