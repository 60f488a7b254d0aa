#include "plugins/quillon/printer/discovery/PrinterSettingsQuery.h"

#include <memory>
#include <string>

#include "libmvk/error/MyLambdaGuard.h"
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/discovery/ReplyParsing.h"

namespace {

const char kSettingsModel[] = "KX512";
const int kSettingsPort = 9100;
const char kSettingsQuery[] = "\x12\x43\x45\x52";
const int kSettingsDelayMs = 20;
const int kSettingsPolls = 6;

}  // namespace

void getPrinterExtendInfo(NetPrinterInfo& entry)
{
    std::unique_ptr<CZELTPrinter> printer(createPrinter(false));
    if (!printer) {
        return;
    }
    // The probe is listed like any open printer. Held as in use from before it
    // is registered until it has left the registry, so that a caller who
    // finds its id gets 701 instead of closing and deleting it under the
    // probe. Nobody else knows the new object yet: the try succeeds.
    printer->tryLock();
    const int code = printer->open(kSettingsModel, FormatString("NET,%s,%d", entry.ip, kSettingsPort));
    if (code != 0) {
        printer->unlock();
        LogError("error: code(%d), msg(%s)", code, getSystemErrorText(code));
        return;
    }

    class MVK_MyLambda_0close : public mylib::MVK_MyLambdaBase<void> {
    public:
        explicit MVK_MyLambda_0close(CZELTPrinter* printer) : printer_(printer) {}
        void run() override
        {
            // The object is deleted right after: even when its close failed it
            // must not stay in the registry.
            if (printer_->close() != 0) {
                printerRegistry().removeById(printer_->getId());
            }
            printer_->unlock();
        }

    private:
        CZELTPrinter* printer_;
    } closePrinter(printer.get());
    mylib::MyLambdaGuard guard(&closePrinter);

    printer->setDelayTime(kSettingsDelayMs);
    printer->writeData(std::string(kSettingsQuery, 4));
    printer->clearAndReadDataExist(kSettingsPolls);
    applySettingsReply(entry, printer->getReadBuffer());
}
