/*
 * printer-demo: a tour of Brevlin's printer API against one network printer.
 *
 *     printer-demo [address [port]]        (default 127.0.0.1 9100)
 *
 * Opens the printer over TCP, asks its firmware version and storage
 * capacity, reads in the three read modes, downloads a font (in the
 * background, watched with QZGetProcess) and a firmware file (on this
 * thread) with a progress bar, lists the open printers and closes it again.
 * Every step prints its result code and text. The library also echoes its
 * own log lines on standard output once QZInit has run.
 *
 * Build: link Brevlin.lib (the import library); Brevlin.dll must lie beside
 * the program or on the PATH.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "qz_printer.h"

/* The printers' command line: ESC FS "&" blank, "V1 getval", the key in
 * quotes, CR LF. */
static int askValue(const char* id, const char* key)
{
    char command[128];
    int length = snprintf(command, sizeof command, "\x1B\x1C\x26 V1 getval \"%s\"\r\n", key);
    return QZWriteData(id, command, length);
}

static void report(const char* step, int code)
{
    char text[256];
    QZGetErrorString(code, text, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    printf("==> %-44s %d %s\n", step, code, text);
    fflush(stdout);
}

/* Shows bytes as text where they are printable. */
static void show(const char* what, const char* bytes, int length)
{
    int i;
    printf("    %s (%d bytes): \"", what, length);
    for (i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)bytes[i];
        if (c >= 0x20 && c < 0x7F)
            putchar(c);
        else
            printf("\\x%02X", c);
    }
    printf("\"\n");
    fflush(stdout);
}

/* Writes a file of size bytes to send as a download; 0 on success. */
static int writeSourceFile(const char* path, int size)
{
    FILE* file = fopen(path, "wb");
    int i;
    if (file == NULL)
        return -1;
    for (i = 0; i < size; ++i)
        fputc((i * 7 + i / 256) & 0xFF, file);
    return fclose(file);
}

/* The progress callback: runs on the thread of the transfer, once for each
 * whole percent gained. Draws a bar at every tenth. */
static void QZ_CALL progressBar(int progress, void* context)
{
    int* drawn = (int*)context;
    char bar[11];
    int i;
    if (progress / 10 <= *drawn / 10 && progress != 100)
        return;
    *drawn = progress;
    for (i = 0; i < 10; ++i)
        bar[i] = i < progress / 10 ? '#' : '.';
    bar[10] = '\0';
    printf("    [%s] %3d%%\n", bar, progress);
    fflush(stdout);
}

/* A new download is refused with 701 until the printer's last transfer has
 * released it; it may have reported its status just before. */
static int retryWhileBusy(int (*start)(const char* id, const char* path, int* drawn),
                          const char* id, const char* path, int* drawn)
{
    int rc = start(id, path, drawn);
    int tries;
    for (tries = 0; rc == QZ_ERROR_WORKING && tries < 100; ++tries) {
        Sleep(50);
        rc = start(id, path, drawn);
    }
    return rc;
}

static int startFont(const char* id, const char* path, int* drawn)
{
    /* Frames of 4 KB; false: the transfer runs on a thread of the library. */
    return QZFontDownLoad(id, "file", path, "4k", progressBar, drawn, false);
}

static int startFirmware(const char* id, const char* path, int* drawn)
{
    /* Over-the-air packets; "" reopens the printer by its own connection
     * after the switch; true: the transfer runs on this thread. */
    return QZFirmWareDownLoad(id, "bin", path, "", progressBar, drawn, true, "SN");
}

/* Polls the printer's download until it has ended; its status. */
static int waitForDownload(const char* id)
{
    int progress = 0;
    int status = 702;
    int seen = -1;
    while (QZGetProcess(id, &progress, &status) == 0 &&
           (status == 702 || (status >= 731 && status <= 735))) {
        if (progress != seen && progress % 25 == 0)
            printf("    QZGetProcess: %d%%, status %d\n", progress, status);
        seen = progress;
        Sleep(20);
    }
    return status;
}

static void downloads(const char* id)
{
    const char* font = "printer-demo-font.bin";
    const char* firmware = "printer-demo-firmware.bin";
    int drawn = 0;
    int rc;

    if (writeSourceFile(font, 40000) != 0 || writeSourceFile(firmware, 150000) != 0) {
        printf("    cannot write the demo's source files here\n");
        return;
    }

    rc = retryWhileBusy(startFont, id, font, &drawn);
    report("QZFontDownLoad file 4k (background)", rc);
    if (rc == 0) {
        /* Meanwhile calls that need the printer alone answer 701. */
        report("QZWriteData during the download", QZWriteData(id, "x", 1));
        report("font download: final status", waitForDownload(id));
    }

    drawn = 0;
    rc = retryWhileBusy(startFirmware, id, firmware, &drawn);
    report("QZFirmWareDownLoad bin (this thread)", rc);
    if (rc == 0) {
        int progress = 0;
        int status = 0;
        QZGetProcess(id, &progress, &status);
        report("firmware download: final status", status);
    }
    remove(font);
    remove(firmware);
}

int main(int argc, char** argv)
{
    const char* address = argc > 1 ? argv[1] : "127.0.0.1";
    const char* port = argc > 2 ? argv[2] : "9100";
    char id[256] = {0};
    char version[16] = {0};
    char reply[4096];
    int length = 0;
    int rc;

    report("QZInit", QZInit(0));

    rc = QZGetVersion(NULL, version, sizeof version - 1);
    report("QZGetVersion (the library's)", rc);
    printf("    library version %s\n", version);

    /* One byte less than the buffer keeps the id zero-terminated. */
    rc = QZPrinterOpenNet(id, sizeof id - 1, "ANY", address, port);
    report("QZPrinterOpenNet", rc);
    if (rc != 0) {
        QZDeInit();
        return 1;
    }
    printf("    printer id %s\n", id);

    /* Reads wait this long between polls that bring nothing. */
    report("QZSetDelayTime 50 ms", QZSetDelayTime(id, 50));

    /* Full mode: exactly 8 bytes, the firmware version. */
    report("QZWriteData getval printer_version", askValue(id, "printer_version"));
    rc = QZReadDataFull(id, reply, sizeof reply, &length, 8, 10);
    report("QZReadDataFull 8 bytes", rc);
    if (rc == 0)
        show("firmware version", reply, length);

    /* Exist mode: whatever the printer sends first. */
    report("QZWriteData getval use_capacity", askValue(id, "use_capacity"));
    rc = QZReadDataExist(id, reply, sizeof reply, &length, 10);
    report("QZReadDataExist", rc);
    if (rc == 0)
        show("storage used", reply, length);
    report("QZWriteData getval remain_capacity", askValue(id, "remain_capacity"));
    rc = QZReadDataExist(id, reply, sizeof reply, &length, 10);
    report("QZReadDataExist", rc);
    if (rc == 0)
        show("storage remaining", reply, length);

    /* EOF mode: up to a zero byte, for example a list of stored labels. */
    report("QZWriteData getval labels", askValue(id, "labels"));
    rc = QZReadDataEOF(id, reply, sizeof reply, &length, 10);
    report("QZReadDataEOF", rc);
    if (rc == 0)
        show("stored labels", reply, length);

    /* Print data: any other bytes go to the printer unchanged. */
    report("QZWriteData print data", QZWriteData(id, "Hello, printer\r\n", 16));

    downloads(id);

    printf("==> QZCommand \"show printers\":\n");
    fflush(stdout);
    report("QZCommand", QZCommand("show printers"));

    report("QZPrinterClose", QZPrinterClose(id));
    report("QZWriteData after close (not open)", QZWriteData(id, "x", 1));
    report("QZDeInit", QZDeInit());
    return 0;
}
