/* Loads Brevlin.dll, uses it as the mode says, unloads it with FreeLibrary
 * and reports whether the module is gone. Written in C against the public
 * headers, which it also proves usable from C.
 *   unload_probe plain | init-deinit | init-only | open-printer | download-running
 * Exit code 0 when everything behaved, 1 otherwise. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "qz_printer.h"
#include "zelt_io.h"

typedef int(QZ_CALL* InitFn)(long long);
typedef int(QZ_CALL* DeInitFn)(void);
typedef int(QZ_CALL* OpenUsbFn)(char*, unsigned, const char*, const char*, const char*);
typedef int(QZ_CALL* FontDownloadFn)(const char*, const char*, const char*, const char*,
                                     DownloadProgressCallback, void*, bool);

static FARPROC need(HMODULE dll, const char* name)
{
    FARPROC f = GetProcAddress(dll, name);
    if (f == NULL)
        printf("missing export %s\n", name);
    return f;
}

/* How long a download to a printer that never answers takes at most: the
 * packet transfer's fixed pauses (9 s) and a few seconds of unanswered
 * reads. */
#define TRANSFER_END_MS 45000

/* Starts a font download in the background to a port without a device
 * (its writes come back as the only "answers"): the packet transfer first
 * waits 8 s, so it runs when the library is freed. */
static int startDownload(HMODULE dll, OpenUsbFn openUsb)
{
    FontDownloadFn fontDownload = (FontDownloadFn)need(dll, "QZFontDownLoad");
    const char* path = "unload_probe_font.bin";
    char id[128];
    FILE* file;
    if (fontDownload == NULL)
        return 0;
    file = fopen(path, "wb");
    if (file == NULL || fwrite("font bytes", 1, 10, file) != 10) {
        printf("cannot write %s\n", path);
        return 0;
    }
    fclose(file);
    if (openUsb(id, sizeof id, "ANY", "BUF", "") != 0) {
        printf("open failed\n");
        return 0;
    }
    if (fontDownload(id, "bin", path, "", NULL, NULL, false) != 0) {
        printf("download not started\n");
        return 0;
    }
    return 1;
}

/* After FreeLibrary the running transfer keeps the module loaded; once the
 * transfer has ended the module must go. */
static int stillLoadedUntilTheTransferEnds(void)
{
    DWORD waited = 0;
    if (GetModuleHandleA("Brevlin.dll") == NULL) {
        printf("download-running: unloaded while the transfer ran\n");
        return 0;
    }
    while (GetModuleHandleA("Brevlin.dll") != NULL && waited < TRANSFER_END_MS) {
        Sleep(100);
        waited += 100;
    }
    remove("unload_probe_font.bin");
    return GetModuleHandleA("Brevlin.dll") == NULL;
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
    } else if (strcmp(mode, "download-running") == 0) {
        if (!startDownload(dll, openUsb))
            return 1;
    } else if (strcmp(mode, "plain") != 0) {
        printf("unknown mode %s\n", mode);
        return 1;
    }

    FreeLibrary(dll);
    if (strcmp(mode, "download-running") == 0) {
        const int ended = stillLoadedUntilTheTransferEnds();
        printf("download-running: the module %s after the transfer\n",
               ended ? "went" : "stayed");
        return ended ? 0 : 1;
    }
    const int gone = GetModuleHandleA("Brevlin.dll") == NULL;
    printf("%s: FreeLibrary returned, module %s\n", mode, gone ? "unloaded" : "still loaded");
    return gone == expectGone ? 0 : 1;
}
