/*
 * Starts detached threads that each own one module reference. startPinnedThread takes the
 * reference and hands it, with the body, to threadMain in a heap Start block. threadMain runs the
 * body, frees the block and gives the reference back as the thread exits.
 */
#include "plugins/quillon/printer/PinnedThread.h"

#include <windows.h>

#include <new>

namespace {

// Allocated by the starter; owned and deleted by the new thread.
struct Start {
    void (*body)(void*);
    void* argument;
    HMODULE module;
};

DWORD WINAPI threadMain(LPVOID parameter)
{
    Start* start = static_cast<Start*>(parameter);
    // Copied out because the block is deleted before the module is released.
    const HMODULE module = start->module;
    start->body(start->argument);
    delete start;
    // Returning would run code of a module that may be unloaded by the
    // FreeLibrary; this call does not return.
    ::FreeLibraryAndExitThread(module, 0);
    return 0;
}

}  // namespace

bool startPinnedThread(void (*body)(void*), void* argument)
{
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&threadMain), &module))
        return false;
    // nothrow, so a failed allocation becomes a false return, the same as a failed CreateThread.
    Start* start = new (std::nothrow) Start{body, argument, module};
    HANDLE thread = start != nullptr ? ::CreateThread(nullptr, 0, threadMain, start, 0, nullptr)
                                     : nullptr;
    // No thread will run threadMain, so the block and the reference are given back here.
    if (thread == nullptr) {
        delete start;
        ::FreeLibrary(module);
        return false;
    }
    ::CloseHandle(thread);
    return true;
}
