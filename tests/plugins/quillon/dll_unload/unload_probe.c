/* Loads Brevlin.dll, uses it as the mode says, unloads it with FreeLibrary
 * and reports whether the module is gone. Written in C against the public
 * headers, which it also proves usable from C.
 *   unload_probe plain | init-deinit | init-only | open-printer
 * Exit code 0 when everything behaved, 1 otherwise. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "qz_printer.h"
#include "zelt_io.h"

typedef int(QZ_CALL* InitFn)(long long);
typedef int(QZ_CALL* DeInitFn)(void);
typedef int(QZ_CALL* OpenUsbFn)(char*, unsigned, const char*, const char*, const char*);

static FARPROC need(HMODULE dll, const char* name)
{
    FARPROC f = GetProcAddress(dll, name);
    if (f == NULL)
        printf("missing export %s\n", name);
    return f;
}

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "plain";
    HMODULE dll = LoadLibraryA("Brevlin.dll");
    if (dll == NULL) {
        printf("LoadLibrary failed: %lu\n", GetLastError());
        return 1;
    }
    InitFn init = (InitFn)need(dll, "QZInit");
    DeInitFn deinit = (DeInitFn)need(dll, "QZDeInit");
    OpenUsbFn openUsb = (OpenUsbFn)need(dll, "QZPrinterOpenUSB");
    if (init == NULL || deinit == NULL || openUsb == NULL)
        return 1;

    int expectGone = 1;
    if (strcmp(mode, "init-deinit") == 0) {
        init(0);
        deinit();
    } else if (strcmp(mode, "init-only") == 0) {
        /* Its threads still run: the library must stay loaded, not hang. */
        init(0);
        expectGone = 0;
    } else if (strcmp(mode, "open-printer") == 0) {
        char id[128];
        if (openUsb(id, sizeof id, "ANY", "BUF", "") != 0) {
            printf("open failed\n");
            return 1;
        }
    } else if (strcmp(mode, "plain") != 0) {
        printf("unknown mode %s\n", mode);
        return 1;
    }

    FreeLibrary(dll);
    const int gone = GetModuleHandleA("Brevlin.dll") == NULL;
    printf("%s: FreeLibrary returned, module %s\n", mode, gone ? "unloaded" : "still loaded");
    return gone == expectGone ? 0 : 1;
}
