/*
 * qz_printer.h - the printer API of Brevlin.dll.
 *
 * Open a printer by USB, serial settings or network address and get its
 * printer id: an opaque text that every other function takes. Then write
 * bytes to it and read its answers in three modes, send it files (firmware,
 * fonts, vector fonts), and close it.
 *
 *     char id[256];
 *     QZInit(0);
 *     if (QZPrinterOpenNet(id, sizeof id - 1, "ANY", "192.168.1.10", "9100") == 0) {
 *         QZWriteData(id, "Hello\r\n", 7);
 *         QZPrinterClose(id);
 *     }
 *     QZDeInit();
 *
 * Results: 0 is success; 600 to 999 are the printer API's own codes (below);
 * negative values are device I/O codes (zelt_io.h); other positive values
 * are Windows error codes. QZGetErrorString gives the text of any of them.
 *
 * Texts are zero-terminated byte strings, passed on unconverted. The caller
 * owns every buffer; a length argument is the buffer's size in bytes. A text
 * that exactly fills its buffer has no terminating zero byte: pass a buffer
 * at least one byte longer than the text you expect.
 *
 * Any thread may call any function; calls on different printers run side by
 * side, and a call on a printer that another call is using answers 701 at
 * once. All functions use C linkage and the cdecl calling convention.
 */
#ifndef QZ_PRINTER_H
#define QZ_PRINTER_H

#ifdef BREVLIN_BUILD
#define QZ_API
#else
#define QZ_API __declspec(dllimport)
#endif
#define QZ_CALL __cdecl

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The printer API's own result codes. */
enum {
    QZ_SUCCESS = 0,
    QZ_ERROR_MEMORY = 606,          /* no printer object could be made */
    QZ_ERROR_PARAM = 607,           /* a null pointer or zero length */
    QZ_ERROR_FAILED = 698,          /* a printer query failed */
    QZ_ERROR_WORKING = 701,         /* the printer is in use by another call */
    QZ_ERROR_ALREADY_EXIST = 715,   /* (internal) the printer was already open */
    QZ_ERROR_NOFOUND = 716,         /* no open printer has this id */
    QZ_ERROR_BUFFER_LENGTH = 718    /* the caller's buffer is too small */
};

/*
 * Called on the library's USB monitor thread when a USB printer arrives
 * (removed = 0) or leaves (removed = 1); deviceId is the printer's serial
 * number, valid during the call. The result is ignored. Callbacks run one
 * after another on that thread; a callback may add or remove registrations
 * but must not call QZDeInit.
 */
typedef int(QZ_CALL* USBNotifyCallback)(void* context, const char* deviceId, int removed);

/*
 * Starts logging (files "Quillon..." in the log directory beneath the host
 * program, and standard output) and the USB monitor. stdoutMutex is 0, or
 * the address of the host's console lock (a recursive mutex of the same run
 * time) widened to 64 bits: the library then takes it around its own
 * standard-output writes. Returns 0. Printers work without it; only nothing
 * is logged and no USB change is reported.
 */
QZ_API int QZ_CALL QZInit(long long stdoutMutex);
/* Stops the USB monitor (dropping every registration) and logging. Open
 * printers stay open. Call it before unloading the library. Returns 0. */
QZ_API int QZ_CALL QZDeInit(void);

/*
 * Opening. On success the printer id is copied into outId (outLen bytes,
 * zero-filled after the id) and 0 is returned; a printer that is already
 * open with the same model and connection gives 0 and its existing id.
 * 718 when outLen is smaller than the id (the printer stays open: call again
 * with a larger buffer to get its id). model names a printer model of the
 * model file "sdkconfig" in the current directory; "ANY" is always known.
 */
/* By desc (a port text such as "USB,<serial>" or a zelt: URI) when it is
 * not empty, otherwise by the serial number sn. */
QZ_API int QZ_CALL QZPrinterOpenUSB(char* outId, unsigned outLen, const char* model,
                                    const char* desc, const char* sn);
/* Serial settings; empty texts take 115200, n, 8, 1, n. The port opened is
 * the device named "COM" itself: this function has no port name. To open a
 * given port (COM3, ...) use the plug-in or the zelt_ port functions. */
QZ_API int QZ_CALL QZPrinterOpenCOM(char* outId, unsigned outLen, const char* model,
                                    const char* baudrate, const char* parity,
                                    const char* databits, const char* stopbits,
                                    const char* flowcontrol);
/* TCP: an IPv4 address and a port, both as text ("9100"). */
QZ_API int QZ_CALL QZPrinterOpenNet(char* outId, unsigned outLen, const char* model,
                                    const char* ip, const char* port);
/* Closes the port; the id is not open afterwards (716). */
QZ_API int QZ_CALL QZPrinterClose(const char* printerid);
/* Closes and reopens the port (up to ten attempts); a USB printer is found
 * again by its serial number. */
QZ_API int QZ_CALL QZPrinterReOpen(const char* printerid);

/* Sends exactly length bytes (zero bytes included). A write that times out
 * is continued with the bytes not yet sent, 100 ms later. 607 for a null
 * pointer or a length of 0 or below. */
QZ_API int QZ_CALL QZWriteData(const char* printerid, const char* data, int length);

/*
 * Reading. The bytes read are copied to buffer (no terminator) and their
 * count to *outLen; on any failure *outLen is 0. 718 when bufferLen is
 * smaller than what was read. Between empty polls a read pauses the delay
 * time (QZSetDelayTime, 200 ms for a new printer). A port that fails
 * during a read gives -331, unless earlier polls of that read brought bytes:
 * those are the result with 0 (what the failing poll itself brought is not
 * kept).
 */
/* Exactly num bytes; an empty poll uses up one of trytime tries (at least
 * one read is made). Fewer bytes than num still give 0: compare *outLen. */
QZ_API int QZ_CALL QZReadDataFull(const char* printerid, char* buffer, unsigned bufferLen,
                                  int* outLen, int num, int trytime);
/* Whatever arrives first, polling up to trytime times (0 counts as 1).
 * Nothing within the polls gives 0 with *outLen 0. */
QZ_API int QZ_CALL QZReadDataExist(const char* printerid, char* buffer, unsigned bufferLen,
                                   int* outLen, int trytime);
/* Up to and including a zero byte, polling up to trytime times; a reply of
 * several thousand bytes arrives whole. Nothing at all gives -332. A reply
 * may be at most 1 MiB (1,048,576 bytes, zero byte included): a printer
 * that sends more without a zero byte ends the read with -2. */
QZ_API int QZ_CALL QZReadDataEOF(const char* printerid, char* buffer, unsigned bufferLen,
                                 int* outLen, int trytime);
/* The pause between read polls in milliseconds; below 20 becomes 20. */
QZ_API int QZ_CALL QZSetDelayTime(const char* printerid, long long time);

/* The library's version "1.0.1.12" (8 bytes) into out; 718 when outLen is
 * below 8. The printer id is not looked at. */
QZ_API int QZ_CALL QZGetVersion(const char* printerid, char* out, unsigned outLen);
/* The message text of any result code, cut to outLen bytes. 607 for a null
 * out or an outLen of 0 or below; otherwise 0. */
QZ_API int QZ_CALL QZGetErrorString(int code, char* out, int outLen);

/*
 * The attached USB printers the library supports: entries
 * "USB,<serial>;<serial>;<model>;VID_xxxx&PID_xxxx;<spooler port>;<location>"
 * separated by "|", as many as fit into buffer (zero-terminated).
 */
QZ_API int QZ_CALL QZGetUSBPrinterList(char* buffer, int length);
/* Registers a callback for USB printer arrival and removal (after QZInit);
 * returns its registration id, or 606 when memory ran out (699 for another
 * failure) and nothing was registered. */
QZ_API long long QZ_CALL QZAddUSBMonitor(USBNotifyCallback callback, void* context);
/* Drops a registration. Returns 1. */
QZ_API int QZ_CALL QZRemoveUSBMonitor(long long id);

/*
 * Downloads. A download sends a file to an open printer: a request checks
 * its arguments, makes the downloader for the kind of file and method, and
 * starts the transfer. It returns 0 once the transfer has started, whatever
 * its outcome; 607 for a null argument, a method the kind does not know, or
 * a printer id that is not open; 701 while another call uses the printer or
 * another download still runs on it (the running one goes on).
 *
 * With sync true the transfer runs on the calling thread and the request
 * returns after it; otherwise it runs on a thread of the library and the
 * request returns at once. During the transfer the printer is shared:
 * QZGetProcess and QZFileDownLoadCancle work, calls that need the printer
 * alone (write, read, close, reopen, delay time) answer 701.
 *
 * The outcome is the download's status, read with QZGetProcess: 702 while
 * it runs (until the transfer has let the printer go, so a call made once
 * the outcome shows finds the printer free), 0 when completed, otherwise
 * the reason, e.g. 608 not supported ("dfu-standard"), 704 cancelled,
 * 706 the printer did not enter its receive mode, 707 the file is missing
 * or empty, 708 a reply was missing, 709 the printer's reply was wrong or
 * missing, 710 not enough space on the printer, 711 a DFU image file whose
 * records do not fit it, 714 the printer holds the file already, 699 the
 * file could not be read, 731 to 735 and 741 to 746 errors the printer
 * reported. QZGetErrorString names each.
 *
 * A source file in the library's temporary directory ("tmp" beside the
 * host program) is deleted after its transfer; files elsewhere never are.
 * Call QZDeInit and unload the library only after downloads have ended: a
 * transfer still running keeps the library loaded until it ends.
 */

/* Called on the thread that runs the transfer, once each time the whole
 * percentage grows (1 to 100); context as given to the request. A slow
 * callback slows the transfer. */
typedef void(QZ_CALL* DownloadProgressCallback)(int progress, void* context);

/* Firmware. method: "bin" (switch to OTA mode, reconnect, packets),
 * "ymodem" (switch, reconnect, YMODEM blocks), "dfu-img" (a DFU image
 * file, record by record), "dfu-standard" (replaces the printer id's printer
 * by a DFU device opened with desc; no transfer of its own, its status
 * reads 608). desc: the
 * connection text the printer is reopened with after the switch, "" for its
 * own. reConnectType: how a USB printer is found again, "AUTO", "SN"
 * (default) or "VIDPID"; may be null. */
QZ_API int QZ_CALL QZFirmWareDownLoad(const char* printerid, const char* method,
                                      const char* path, const char* desc,
                                      DownloadProgressCallback callback, void* context,
                                      bool sync, const char* reConnectType);
/* Fonts. method "file" with packagesize "1k", "2k" or "4k" (frames of that
 * size), or "bin" (packets; packagesize not looked at). */
QZ_API int QZ_CALL QZFontDownLoad(const char* printerid, const char* method, const char* path,
                                  const char* packagesize, DownloadProgressCallback callback,
                                  void* context, bool sync);
/* Images have no downloader: every call returns 607 (kept for callers that
 * link it). */
QZ_API int QZ_CALL QZImageDownLoad(const char* printerid, const char* method, const char* path,
                                   const char* packagesize, int checkspace, double multiple,
                                   int mixedwhite, int halfton, bool reserve, int align_w,
                                   int align_h, DownloadProgressCallback callback,
                                   void* context, bool sync);
/* Vector fonts, stored on the printer under the file's name: method "file"
 * (frames; with checkspace not 0 the printer's free space is asked first)
 * or "bin" (packets). */
QZ_API int QZ_CALL QZVectorFontDownLoad(const char* printerid, const char* method,
                                        const char* path, int checkspace,
                                        DownloadProgressCallback callback, void* context,
                                        bool sync);
/* The printer's last download: progress in whole percent and its status
 * (0 and 702 when the printer never had one). Returns 0, or 716 / 701. */
QZ_API int QZ_CALL QZGetProcess(const char* printerid, int* progress, int* status);
/* Asks the printer's running download to stop; it ends with status 704 (709
 * when it was waiting for a reply). Returns 0, also when nothing runs or
 * the printer id is not open (607 only for a null printerid). */
QZ_API int QZ_CALL QZFileDownLoadCancle(const char* printerid);

/* Console commands, answered on standard output: "help" ("h"), "version"
 * ("v"), "show printers" ("sps"). Other texts write nothing. Returns 0
 * (607 for a null command). */
QZ_API int QZ_CALL QZCommand(const char* command);

#ifdef __cplusplus
}
#endif

#endif
