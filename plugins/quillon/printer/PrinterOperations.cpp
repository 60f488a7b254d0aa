/*
 * Implements the exported printer operations. Open works under the registry lock: it returns the
 * id of an already open printer with the same model and text, or it creates and opens a new one
 * and deletes it on any failure. The other printer operations go through runOnPrinter with
 * exclusive use, passing a lambda that does the I/O. Reads also pass a callback that copies the
 * printer's read buffer. Close deletes the printer only after runOnPrinter has returned.
 * GetVersion touches no printer.
 */
#include "plugins/quillon/printer/PrinterOperations.h"

#include <functional>
#include <memory>

#include "libmvk/error/MyLambdaGuard.h"
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ConnectString.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/PrinterUse.h"

const char* const kLibraryVersion = "1.0.1.12";

namespace {

// The floor for SetDelayTime: 5 becomes 20, and 20 stays 20.
constexpr std::int64_t kShortestDelayMs = 20;

// Takes the pointer by reference and sets it to null, so the caller's variable cannot be deleted a
// second time.
void deletePrinter(PrinterBase*& printer)
{
    try {
        delete printer;
    } catch (...) {
        // A printer that fails to tear down is gone for its caller anyway.
    }
    printer = nullptr;
}

// The operations on an open printer hold it alone.
int runExclusive(const std::string& taskId, const std::string& printerId,
                 const std::function<int(CZELTPrinter&)>& operation,
                 const std::function<void(CZELTPrinter&)>& onSuccess = {})
{
    return runOnPrinter(PrinterUse::Exclusive, taskId, printerId, operation, onSuccess);
}

int readInto(const std::string& taskId, const std::string& printerId, std::string& data,
             const std::function<int(CZELTPrinter&)>& read)
{
    // The bytes are collected into a local and moved into data only on 0, so a failed read leaves
    // the caller's data as it was.
    std::string bytes;
    const int code = runExclusive(taskId, printerId, read,
                                  [&](CZELTPrinter& printer) { bytes = printer.getReadBuffer(); });
    if (code == 0)
        data = std::move(bytes);
    return code;
}

}  // namespace

int QZPrinterOpen(std::string taskId, std::string& printerId, std::string model, std::string desc,
                  std::string type, std::string baudrate, std::string parity, std::string databit,
                  std::string stopbit, std::string control, std::string sn, std::string ip,
                  std::string port)
{
    const char* const funcname = "PrinterOpen";
    LogInfo("req: funcname(%s), taskid(%s), model(%s), desc(%s), type(%s), baunrate(%s), "
            "party(%s), databit(%s), stopbit(%s), control(%s), sn(%s), ip(%s), port(%s)",
            funcname, taskId, model, desc, type, baudrate, parity, databit, stopbit, control, sn,
            ip, port);
    // The built text replaces desc, and it is what both the duplicate check and the open use.
    if (desc.empty()) {
        desc = makeConnectString(type, model, baudrate, parity, databit, stopbit, control, sn, ip,
                                 port);
        LogInfo("funcname(%s), taskid(%s), desc(%d)", funcname, taskId, desc);
    }

    PrinterRegistry& registry = printerRegistry();
    // Held for the whole open, so two opens of the same model and text cannot both miss findOpen
    // and each create a printer.
    registry.lock();
    class MVK_MyLambda_0fre : public mylib::MVK_MyLambdaBase<void> {
    public:
        void run() override { printerRegistry().unlock(); }
    } release;
    // Declared before made, so made is destroyed first on every return, and a printer that failed
    // to open is deleted before the registry is unlocked.
    mylib::MyLambdaGuard guard(&release);

    const std::string existing = registry.findOpen(model, desc);
    // printerId is filled even though the result is an error code.
    if (!existing.empty()) {
        printerId = existing;
        LogError("funcname(%s), taskid(%s), code(%d), msg(%s)", funcname, taskId,
                 ERROR_ALREADY_EXIST, getErrorName(ERROR_ALREADY_EXIST));
        return ERROR_ALREADY_EXIST;
    }
    PrinterBase* printer = createPrinter(false);
    if (printer == nullptr) {
        LogError("funcname(%s), taskid(%s), code(%d), msg(%s)", funcname, taskId, ERROR_MEMORY,
                 getErrorName(ERROR_MEMORY));
        return ERROR_MEMORY;
    }
    // The new printer is this open's until its id is handed out: every way
    // out before that, an exception included, deletes it (which closes its
    // port and drops its entry), still under the registry lock.
    std::unique_ptr<PrinterBase, void (*)(PrinterBase*)> made(
        printer, [](PrinterBase* p) { deletePrinter(p); });
    // The open's own code is returned as it is; it may be a negative device code or a Windows
    // code, which is why getSystemErrorText formats it.
    const int code = static_cast<CZELTPrinter*>(printer)->open(model, desc);
    if (code != 0) {
        LogError("funcname(%s), taskid(%s), code(%d), msg(%s)", funcname, taskId, code,
                 getSystemErrorText(code));
        return code;
    }
    // The id is read only after a successful open.
    const std::string id = printer->getId();
    LogInfo("funcname(%s), taskid(%s), model(%s), desc(%s), printerid(%d)", funcname, taskId,
            model, desc, id);
    printerId = id;
    // Disarms the deleter, so the printer outlives this call and the registry unlock.
    made.release();
    return 0;
}

int QZPrinterClose(std::string taskId, std::string printerId)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s)", printerId, "PrinterClose", taskId);
    PrinterBase* closed = nullptr;
    const int code = runExclusive(taskId, printerId, [&](CZELTPrinter& printer) {
        const int rc = printer.close();
        if (rc == 0) {
            // Only a successful close drops the USB monitor registration and marks the printer for
            // deletion; after a failed close, the printer stays open and usable.
            printer.removeUsbMonitor();
            closed = &printer;
        }
        return rc;
    });
    // Deleted once released: nobody can take it any more, its entry is gone.
    if (closed != nullptr)
        deletePrinter(closed);
    return code;
}

int QZPrinterReOpen(std::string taskId, std::string printerId)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s)", printerId, "PrinterReOpen", taskId);
    return runExclusive(taskId, printerId,
                        [](CZELTPrinter& printer) { return printer.reConnect(std::string()); });
}

int QZWriteData(std::string taskId, std::string printerId, std::string data)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s)", printerId, "WriteData", taskId);
    return runExclusive(taskId, printerId,
                        [&](CZELTPrinter& printer) { return printer.writeData(data); });
}

int QZReadDataFull(std::string taskId, std::string printerId, std::string& data, int num,
                   int trytime)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), num(%d), trytime(%d)", printerId,
            "ReadDataFull", taskId, num, trytime);
    return readInto(taskId, printerId, data, [&](CZELTPrinter& printer) {
        // num is converted to unsigned, so -1 becomes 4294967295.
        return printer.clearAndReadDataFull(static_cast<unsigned>(num), trytime);
    });
}

int QZReadDataExist(std::string taskId, std::string printerId, std::string& data, int trytime)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), trytime(%d)", printerId,
            "ReadDataExist", taskId, trytime);
    return readInto(taskId, printerId, data, [&](CZELTPrinter& printer) {
        return printer.clearAndReadDataExist(trytime);
    });
}

int QZReadDataEOF(std::string taskId, std::string printerId, std::string& data, int trytime)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), trytime(%d)", printerId, "ReadDataEOF",
            taskId, trytime);
    return readInto(taskId, printerId, data, [&](CZELTPrinter& printer) {
        return printer.clearAndReadDataEOF(trytime);
    });
}

int QZSetDelayTime(std::string taskId, std::string printerId, std::int64_t time)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), time(%d), ", printerId, "SetDelayTime",
            taskId, time);
    return runExclusive(taskId, printerId, [&](CZELTPrinter& printer) {
        // The check runs only once the printer is held, so a missing or busy printer gets neither
        // the change nor the warning.
        if (time < kShortestDelayMs) {
            time = kShortestDelayMs;
            LogWarning("printerid(%s), taskid(%s), Delay time set too short, adjusting to 20.",
                       printerId, taskId);
        }
        printer.setDelayTime(time);
        return 0;
    });
}

// No lookup and no lock, so any id, even one that is not open, gives 0.
int QZGetVersion(std::string taskId, std::string /*printerId*/, std::string& version)
{
    LogInfo("req: funcname(%s), taskid(%s)", "GetVersion", taskId);
    version = kLibraryVersion;
    return 0;
}
