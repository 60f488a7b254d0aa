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
    const int code = printer->open(kSettingsModel, FormatString("NET,%s,%d", entry.ip, kSettingsPort));
    if (code != 0) {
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
