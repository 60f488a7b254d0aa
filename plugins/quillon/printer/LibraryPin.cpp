/*
 * Keeps at most one self-reference in an atomic handle. pinLibrary takes the reference and stores
 * it with a compare-exchange; unpinLibrary swaps it out and frees it.
 */
#include "plugins/quillon/printer/LibraryPin.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<HMODULE> pinned{nullptr};

HMODULE ownModule()
{
    HMODULE module = nullptr;
    // Counts a reference, as LoadLibrary would.
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&pinLibrary), &module))
        return nullptr;
    return module;
}

}  // namespace

void pinLibrary()
{
    // A fast path only; the compare-exchange below still settles concurrent calls.
    if (pinned.load() != nullptr)
        return;
    HMODULE module = ownModule();
    HMODULE expected = nullptr;
    // Another caller stored its reference first, so the extra one is given back and only one stays
    // held.
    if (module != nullptr && !pinned.compare_exchange_strong(expected, module))
        ::FreeLibrary(module);
}

void unpinLibrary()
{
    HMODULE module = pinned.exchange(nullptr);
    if (module != nullptr)
        ::FreeLibrary(module);
}
