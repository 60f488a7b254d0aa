// Printer handles: a printer model from the model table plus the port the
// printer is reached through. Each opened printer of the printer API owns
// one. Every handle keeps a library reference and a model-table reference
// from SdkCreatePrinter to SdkDestroyPrinter.
//
// Results: 0 on success; -1 a required pointer is null; -6 bad handle;
// -8 model not in the table; -9 out of memory; -309 no open port; -2 a
// result does not fit the caller's buffer; -332 a framed read ended
// without its end marker; port and driver errors pass through.
#pragma once

#include <cstdint>

#include "zelt_io.h"
#include "plugins/quillon/deviceio/sdk/CommandBuffer.h"

constexpr int kSdkPrinterMagic = 544;

struct SdkPrinterHandle {
    int magic;  // kSdkPrinterMagic while valid
    CommandBuffer* model;
    zelt_io_port* port;  // null until a port was created
    int portOpen;        // 1 after a successful open
};

// Library reference and model table (loaded from "sdkconfig" in the current
// directory by the first reference). SdkAcquire gives the table load's
// result: after -9 only the library reference was taken.
int SdkAcquire();
void SdkRelease();

// Creates a handle for a model name of the table (the model name column,
// matched exactly). *out is null unless the result is 0. An out-of-memory
// failure is also stored as the library's last error.
int SdkCreatePrinter(SdkPrinterHandle** out, const char* model);
// Destroys the handle and its port.
int SdkDestroyPrinter(SdkPrinterHandle* handle);

// Opens a port from a URI or legacy port string. An earlier port of the
// handle is destroyed first. After a failed open the port stays created and
// closed, and the open's result is returned.
int SdkOpenPort(SdkPrinterHandle* handle, const char* text);
int SdkClosePort(SdkPrinterHandle* handle);

// Copies the value of the named option of the open port's URI (for example
// "sn" or "deviceid" of a USB printer) into out. An absent option gives 0
// and leaves out untouched.
int SdkGetPortOption(SdkPrinterHandle* handle, const char* name, char* out, unsigned size);

int SdkWriteData(SdkPrinterHandle* handle, const void* data, int length);
// The same, telling in *done how many bytes went out, also when the write
// failed or timed out part way.
int SdkWriteDataEx(SdkPrinterHandle* handle, const void* data, int length, int* done);
// Reads exactly length bytes, or what came before the port's time-out.
int SdkReadData(SdkPrinterHandle* handle, void* buffer, int length, int* done);

// Framed reads: polls the port up to tries times (at least once) and keeps
// the bytes after the start marker up to and including the end marker, in
// buffer[offset .. size). start and end point at one marker byte each or are
// null: without start everything is kept from the first byte, without end
// all tries are run. The Ex form pauses delayMs between polls. A reply that
// outgrows the room gives -2 with what fits (a USB port may leave up to 63
// bytes of the room empty: it is asked for whole packets); no byte beyond
// those kept is taken from the port, so the next read goes on where this
// one stopped.
int SdkReadMarked(SdkPrinterHandle* handle, char* buffer, int offset, int size, const char* start,
                  const char* end, int* done, int tries);
int SdkReadMarkedEx(SdkPrinterHandle* handle, char* buffer, int offset, int size,
                    const char* start, const char* end, int* done, int tries,
                    std::int64_t delayMs);

// The message text of a result code (see zelt_format_error_ansi).
int SdkFormatError(int code, int language, char* buffer, int offset, int size);
