/*
 * printer-demo: a tour of Brevlin's printer API against one network printer.
 *
 *     printer-demo [address [port]]        (default 127.0.0.1 9100)
 *
 * Opens the printer over TCP, asks its firmware version and storage
 * capacity, reads in the three read modes, lists the open printers and
 * closes it again. Every step prints its result code and text. The library
 * also echoes its own log lines on standard output once QZInit has run.
 *
 * Build: link Brevlin.lib (the import library); Brevlin.dll must lie beside
 * the program or on the PATH.
 */
#include <stdio.h>
#include <string.h>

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

    printf("==> QZCommand \"show printers\":\n");
    fflush(stdout);
    report("QZCommand", QZCommand("show printers"));

    report("QZPrinterClose", QZPrinterClose(id));
    report("QZWriteData after close (not open)", QZWriteData(id, "x", 1));
    report("QZDeInit", QZDeInit());
    return 0;
}
