// Brevlin's entry for the loader. It runs before the library's static
// objects are destroyed.
#include <windows.h>

#include "libmvk/log/LogTemplates.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // A non-null reserved on detach: the process is ending, not a
    // FreeLibrary. Its other threads are already gone; a host that never
    // called QZDeInit must not wait for the log writer at its exit.
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr)
        theLogManager.AbandonAtProcessEnd();
    return TRUE;
}
