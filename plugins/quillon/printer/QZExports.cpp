// The exported printer API: argument checks, C texts to std::string, the
// internal operation with the task id "", and copies into the caller's
// buffers.
#include "qz_printer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/deviceio/usb/usb_printer_list.h"
#include "plugins/quillon/deviceio/usbmon/USBMonitor.h"
#include "plugins/quillon/printer/ConsoleCommand.h"
#include "plugins/quillon/printer/DownloadOperations.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "plugins/quillon/printer/PrinterOperations.h"

namespace {

// A code the export produces itself, logged under the export's name.
int refuse(const char* exportName, int code)
{
    // The export name becomes the front of the format text, so the line reads like "QZPrinterClose
    // code(<code>), msg(<name>)".
    LogError(std::string(exportName) + " code(%d), msg(%s)", code, getErrorName(code));
    return code;
}

// No C++ exception may leave through the C interface: a C host cannot catch
// it and the process would end. A failed allocation (a huge write, say)
// reports 606, anything else 699.
template <typename F>
auto shielded(F&& body) -> decltype(body())
{
    // The return type follows the lambda, so the error codes below are converted to int or long
    // long as the export needs.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERROR_MEMORY;
    } catch (...) {
        return ERROR_EXCEPTION;
    }
}

bool anyNull(std::initializer_list<const void*> pointers)
{
    // Any pointer type converts to const void*, so text, buffer and int* arguments can be checked
    // in one list.
    return std::any_of(pointers.begin(), pointers.end(), [](const void* p) { return p == nullptr; });
}

// outLen bytes zero-filled, then as much of text as fits.
void copyText(const std::string& text, char* out, std::size_t outLen)
{
    std::memset(out, 0, outLen);
    // With outLen 8 and text "abc" the buffer holds "abc" and five zeros, so it ends in a zero; a
    // text of exactly outLen bytes fills the buffer with no zero after it, and a longer one is cut
    // to outLen bytes.
    std::memcpy(out, text.data(), std::min(outLen, text.size()));
}

int finishOpen(const char* exportName, int code, const std::string& id, char* outId,
               unsigned outLen)
{
    // ERROR_ALREADY_EXIST counts as success here: the id is copied out and the export returns 0.
    if (code != 0 && code != ERROR_ALREADY_EXIST)
        return code;
    // An id whose length equals outLen is accepted and copied without a terminating zero; a longer
    // one writes nothing to outId.
    if (outLen < id.size())
        return refuse(exportName, ERROR_BUFFER_LENGTH);
    copyText(id, outId, outLen);
    return 0;
}

// The read exports: argument test, the internal read, the copy.
int readExport(const char* exportName, const char* printerid, char* buffer, unsigned bufferLen,
               int* outLen, const std::function<int(std::string&)>& read)
{
    // A zero buffer length is refused before the read, so no data is taken from the printer for
    // nothing.
    if (anyNull({printerid, buffer, outLen}) || bufferLen == 0)
        return refuse(exportName, ERROR_PARAM);
    std::string data;
    // *outLen is zeroed only after the read, so on every failure path after this it reads 0.
    const int code = read(data);
    *outLen = 0;
    if (code != 0)
        return code;
    // Data of exactly bufferLen bytes fits; more is refused, leaving buffer untouched and *outLen
    // 0.
    if (bufferLen < data.size())
        return refuse(exportName, ERROR_BUFFER_LENGTH);
    // Raw bytes with no terminating zero; the caller must go by *outLen.
    std::memcpy(buffer, data.data(), data.size());
    *outLen = static_cast<int>(data.size());
    return 0;
}

}  // namespace

extern "C" {

int QZ_CALL QZInit(long long stdoutMutex)
{
    return shielded([&]() -> int {
        // The host's value is passed on unchanged.
        return Init(stdoutMutex);
    });
}

int QZ_CALL QZDeInit(void)
{
    return shielded([&]() -> int {
        return DeInit();
    });
}

int QZ_CALL QZPrinterOpenUSB(char* outId, unsigned outLen, const char* model, const char* desc,
                             const char* sn)
{
    return shielded([&]() -> int {
        if (anyNull({outId, model, desc, sn}))
            return refuse("QZPrinterOpenUSB", ERROR_PARAM);
        std::string id;
        // The first argument is the empty task id; the interface text "USB" selects the
        // connection, the serial settings, IP and port stay empty and sn is passed.
        const int code = QZPrinterOpen("", id, model, desc, "USB", "", "", "", "", "", sn, "", "");
        return finishOpen("QZPrinterOpenUSB", code, id, outId, outLen);
    });
}

int QZ_CALL QZPrinterOpenCOM(char* outId, unsigned outLen, const char* model,
                             const char* baudrate, const char* parity, const char* databits,
                             const char* stopbits, const char* flowcontrol)
{
    return shielded([&]() -> int {
        if (anyNull({outId, model, baudrate, parity, databits, stopbits, flowcontrol}))
            return refuse("QZPrinterOpenCOM", ERROR_PARAM);
        std::string id;
        // The five serial settings are passed as the caller gave them; desc, serial number and
        // network fields are empty.
        const int code = QZPrinterOpen("", id, model, "", "COM", baudrate, parity, databits, stopbits,
                                       flowcontrol, "", "", "");
        return finishOpen("QZPrinterOpenCOM", code, id, outId, outLen);
    });
}

int QZ_CALL QZPrinterOpenNet(char* outId, unsigned outLen, const char* model, const char* ip,
                             const char* port)
{
    return shielded([&]() -> int {
        if (anyNull({outId, model, ip, port}))
            return refuse("QZPrinterOpenNet", ERROR_PARAM);
        std::string id;
        // Only the IP and port are filled for the "NET" interface.
        const int code = QZPrinterOpen("", id, model, "", "NET", "", "", "", "", "", "", ip, port);
        return finishOpen("QZPrinterOpenNet", code, id, outId, outLen);
    });
}

int QZ_CALL QZPrinterClose(const char* printerid)
{
    return shielded([&]() -> int {
        if (printerid == nullptr)
            return refuse("QZPrinterClose", ERROR_PARAM);
        // The internal close of the same name, with the empty task id.
        return QZPrinterClose("", printerid);
    });
}

int QZ_CALL QZPrinterReOpen(const char* printerid)
{
    return shielded([&]() -> int {
        if (printerid == nullptr)
            return refuse("QZPrinterReOpen", ERROR_PARAM);
        // The internal reopen of the same name, with the empty task id.
        return QZPrinterReOpen("", printerid);
    });
}

int QZ_CALL QZWriteData(const char* printerid, const char* data, int length)
{
    return shielded([&]() -> int {
        // A length of zero or less is refused, since it could not describe any data.
        if (anyNull({printerid, data}) || length <= 0)
            return refuse("QZWriteData", ERROR_PARAM);
        // Exactly length bytes are copied, so data may hold zero bytes and need not end in one.
        return QZWriteData("", printerid, std::string(data, static_cast<std::size_t>(length)));
    });
}

int QZ_CALL QZReadDataFull(const char* printerid, char* buffer, unsigned bufferLen, int* outLen,
                           int num, int trytime)
{
    return shielded([&]() -> int {
        return readExport("QZReadDataFull", printerid, buffer, bufferLen, outLen,
                          [&](std::string& data) { return QZReadDataFull("", printerid, data, num, trytime); });
    });
}

int QZ_CALL QZReadDataExist(const char* printerid, char* buffer, unsigned bufferLen, int* outLen,
                            int trytime)
{
    return shielded([&]() -> int {
        return readExport("QZReadDataExist", printerid, buffer, bufferLen, outLen,
                          [&](std::string& data) { return QZReadDataExist("", printerid, data, trytime); });
    });
}

int QZ_CALL QZReadDataEOF(const char* printerid, char* buffer, unsigned bufferLen, int* outLen,
                          int trytime)
{
    return shielded([&]() -> int {
        return readExport("QZReadDataEOF", printerid, buffer, bufferLen, outLen,
                          [&](std::string& data) { return QZReadDataEOF("", printerid, data, trytime); });
    });
}

int QZ_CALL QZSetDelayTime(const char* printerid, long long time)
{
    return shielded([&]() -> int {
        if (printerid == nullptr)
            return refuse("QZSetDelayTime", ERROR_PARAM);
        // Widens the caller's value to the internal 64-bit type.
        return QZSetDelayTime("", printerid, static_cast<std::int64_t>(time));
    });
}

int QZ_CALL QZGetVersion(const char* printerid, char* out, unsigned outLen)
{
    return shielded([&]() -> int {
        if (out == nullptr || outLen == 0)
            return refuse("QZGetVersion", ERROR_PARAM);
        std::string version;
        // A null printerid is allowed and becomes ""; the internal call's result is not consulted,
        // only the text it leaves in version.
        QZGetVersion("", printerid != nullptr ? printerid : "", version);
        // A version whose length equals outLen is copied without a terminating zero.
        if (outLen < version.size())
            return refuse("QZGetVersion", ERROR_BUFFER_LENGTH);
        copyText(version, out, outLen);
        return 0;
    });
}

int QZ_CALL QZGetErrorString(int code, char* out, int outLen)
{
    return shielded([&]() -> int {
        // Unlike the other checks this returns ERROR_PARAM without a log line.
        if (out == nullptr || outLen <= 0)
            return ERROR_PARAM;
        // No length refusal here: a message longer than outLen is cut to outLen bytes.
        copyText(getErrorMessage(code), out, static_cast<std::size_t>(outLen));
        return 0;
    });
}

int QZ_CALL QZGetUSBPrinterList(char* buffer, int length)
{
    return shielded([&]() -> int {
        // The export does no check of its own; buffer and length go straight to getUSBPrinterList.
        return getUSBPrinterList(buffer, length);
    });
}

long long QZ_CALL QZAddUSBMonitor(USBNotifyCallback callback, void* context)
{
    return shielded([&]() -> long long {
        // The long long return type makes shielded return long long, so a caught exception yields
        // 606 or 699 as this value.
        return usbMonitorAdd(callback, context);
    });
}

int QZ_CALL QZRemoveUSBMonitor(long long id)
{
    return shielded([&]() -> int {
        // The id handed back by QZAddUSBMonitor is passed on unchanged.
        return usbMonitorRemove(id);
    });
}

int QZ_CALL QZCommand(const char* command)
{
    return shielded([&]() -> int {
        if (command == nullptr)
            return refuse("QZCommand", ERROR_PARAM);
        // The command text goes to the console handler unchanged.
        return ConsoleCommand(command);
    });
}

int QZ_CALL QZFirmWareDownLoad(const char* printerid, const char* method, const char* path,
                               const char* desc, DownloadProgressCallback callback,
                               void* context, bool sync, const char* reConnectType)
{
    return shielded([&]() -> int {
        if (anyNull({printerid, method, desc, path}))
            return refuse("QZFirmWareDownLoad", ERROR_PARAM);
        // "firmware" selects the kind of download; the callback is passed as void* and a null
        // reConnectType becomes "". Fields that do not apply to firmware are zero, false or empty.
        return QZFileDownLoad("", printerid, "firmware", method, path, desc, "", 0, 0.0, 0, 0, false,
                              0, 0, reinterpret_cast<void*>(callback), context, sync,
                              reConnectType != nullptr ? reConnectType : "");
    });
}

int QZ_CALL QZFontDownLoad(const char* printerid, const char* method, const char* path,
                           const char* packagesize, DownloadProgressCallback callback,
                           void* context, bool sync)
{
    return shielded([&]() -> int {
        if (anyNull({printerid, method, path, packagesize}))
            return refuse("QZFontDownLoad", ERROR_PARAM);
        // "font" passes packagesize and leaves desc and the image settings empty or zero.
        return QZFileDownLoad("", printerid, "font", method, path, "", packagesize, 0, 0.0, 0, 0,
                              false, 0, 0, reinterpret_cast<void*>(callback), context, sync, "");
    });
}

int QZ_CALL QZImageDownLoad(const char* printerid, const char* method, const char* path,
                            const char* packagesize, int checkspace, double multiple,
                            int mixedwhite, int halfton, bool reserve, int align_w, int align_h,
                            DownloadProgressCallback callback, void* context, bool sync)
{
    return shielded([&]() -> int {
        if (anyNull({printerid, method, path, packagesize}))
            return refuse("QZImageDownLoad", ERROR_PARAM);
        // Only the image download passes the scaling, white, halftone, reserve and alignment
        // settings.
        return QZFileDownLoad("", printerid, "image", method, path, "", packagesize, checkspace,
                              multiple, mixedwhite, halfton, reserve, align_w, align_h,
                              reinterpret_cast<void*>(callback), context, sync, "");
    });
}

int QZ_CALL QZVectorFontDownLoad(const char* printerid, const char* method, const char* path,
                                 int checkspace, DownloadProgressCallback callback, void* context,
                                 bool sync)
{
    return shielded([&]() -> int {
        if (anyNull({printerid, method, path}))
            return refuse("QZVectorFontDownLoad", ERROR_PARAM);
        // "vector font" passes checkspace and no package size.
        return QZFileDownLoad("", printerid, "vector font", method, path, "", "", checkspace, 0.0, 0,
                              0, false, 0, 0, reinterpret_cast<void*>(callback), context, sync, "");
    });
}

int QZ_CALL QZGetProcess(const char* printerid, int* progress, int* status)
{
    return shielded([&]() -> int {
        if (anyNull({printerid, progress, status}))
            return refuse("QZGetProcess", ERROR_PARAM);
        // The internal call writes its results through progress and status.
        return QZGetProcess("", printerid, progress, status);
    });
}

int QZ_CALL QZFileDownLoadCancle(const char* printerid)
{
    return shielded([&]() -> int {
        if (printerid == nullptr)
            return refuse("QZFileDownLoadCancle", ERROR_PARAM);
        // The internal cancel of the same name, with the empty task id.
        return QZFileDownLoadCancle("", printerid);
    });
}

}  // extern "C"
