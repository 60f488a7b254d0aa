/*
 * Runs one operation on an open printer: take it from the registry exclusively or shared, turn a
 * missing or busy printer into a logged error code, run the operation, then release the same kind
 * of lock through a guard on every way out. A nonzero operation code is logged with its system
 * text and returned; onSuccess runs only after a zero result.
 */
#include "plugins/quillon/printer/PrinterUse.h"

#include "libmvk/error/MyLambdaGuard.h"
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/PrinterRegistry.h"

void logResult(const std::string& printerId, const std::string& taskId, int code,
               const std::string& message)
{
    // Logged at error level even when it records a take failure.
    LogError("printerid(%s), taskid(%s), code(%d), msg(%s)", printerId, taskId, code, message);
}

int runOnPrinter(PrinterUse use, const std::string& taskId, const std::string& printerId,
                 const std::function<int(CZELTPrinter&)>& operation,
                 const std::function<void(CZELTPrinter&)>& onSuccess)
{
    PrinterRegistry& registry = printerRegistry();
    // A take never waits, so a busy printer fails at once rather than queuing.
    PrinterBase* taken = use == PrinterUse::Exclusive ? registry.takeExclusive(printerId)
                                                      : registry.takeShared(printerId);
    // Null means no entry under printerId.
    if (taken == nullptr) {
        logResult(printerId, taskId, ERROR_NOFOUND, getErrorName(ERROR_NOFOUND));
        return ERROR_NOFOUND;
    }
    if (taken == PrinterRegistry::Busy) {
        logResult(printerId, taskId, ERROR_CUSTOM_Working, getErrorName(ERROR_CUSTOM_Working));
        return ERROR_CUSTOM_Working;
    }

    // The release object records which kind of lock was taken, so the matching unlock runs.
    class MVK_MyLambda_1fre : public mylib::MVK_MyLambdaBase<void> {
    public:
        MVK_MyLambda_1fre(PrinterBase* printer, PrinterUse use) : printer_(printer), use_(use) {}
        void run() override
        {
            if (use_ == PrinterUse::Exclusive)
                printer_->unlock();
            else
                printer_->unlockShared();
        }

    private:
        PrinterBase* printer_;
        PrinterUse use_;
    } release(taken, use);
    // From here on the printer is released even if operation or onSuccess throws.
    mylib::MyLambdaGuard guard(&release);

    // The registry stores PrinterBase pointers; this cast assumes every entered printer is a
    // CZELTPrinter.
    auto& printer = static_cast<CZELTPrinter&>(*taken);
    const int code = operation(printer);
    // A failure skips onSuccess and keeps the operation's own code.
    if (code != 0) {
        logResult(printerId, taskId, code, getSystemErrorText(code));
        return code;
    }
    // onSuccess runs while the lock is still held; the guard releases it afterwards.
    if (onSuccess)
        onSuccess(printer);
    return 0;
}
