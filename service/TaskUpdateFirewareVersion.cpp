/*
 * Checks one USB printer and updates its firmware when that is old. Run asks the spooler how many
 * jobs wait on the printer's port, opens the printer by its serial and stores the trimmed id in
 * item_.printerId. It then hands over to UpdateOpenPrinter, which sends the version query, reads
 * an eight-byte reply and starts the download of the configured file. UpdateOpenPrinter relies on
 * Run having opened the printer and set printerId first.
 */
#include "service/TaskUpdateFirewareVersion.h"

#include <cstring>

#include "libmvk/error/MyLambdaGuard.h"
#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/HexText.h"
#include "libmvk/text/StringOperations.h"
#include "libmvk/util/Paths.h"
#include "qz_printer.h"
#include "service/FirmwareVersionFile.h"
#include "service/PrintQueue.h"

namespace {

// ESC FS "& ", then: V1 getval "printer_version" CR LF.
const char* const VersionQueryHex =
    "1B 1C 26 20 56 31 20 67 65 74 76 61 6C 20 22 70 72 69 6E 74 65 72 5F 76 65 72 73 69 6F 6E 22 0D 0A";
const int VersionReplyLength = 8;

// Closes the printer whose id it refers to when run. It keeps a reference, not a copy, so the
// string it is given must outlive it; in Run that string is item_.printerId.
class MVK_MyLambda_closePrinter : public mylib::MVK_MyLambdaBase<void> {
public:
    explicit MVK_MyLambda_closePrinter(const std::string& id) : id_(id) {}
    void run() override { QZPrinterClose(id_.c_str()); }

private:
    const std::string& id_;
};

}  // namespace

TaskUpdateFirewareVersion::TaskUpdateFirewareVersion(const USBPrinterInfo& printer)
{
    item_.usb = printer;
}

// Nothing is interrupted: a started Run, download included, goes on to its end.
void TaskUpdateFirewareVersion::Stop() {}

void TaskUpdateFirewareVersion::Run()
{
    const std::string& key = item_.deviceKey;
    const std::string& sn = item_.usb.sn;
    const std::string& usbnum = item_.usb.usbNum;
    LogInfo("TaskUpdateFirewareVersion deviceKey(%s), sn(%s), usbnum(%s)", key, sn, usbnum);

    // A negative count is logged and the task still goes on to open the printer; only a positive
    // count, jobs in the queue, ends it here.
    const int jobs = GetJobsNumFromUsbNum(usbnum);
    if (jobs < 0) {
        LogError("Driver not installed deviceKey(%s), sn(%s), usbnum(%s).", key, sn, usbnum);
    } else if (jobs > 0) {
        LogError("The printer is busy deviceKey(%s), sn(%s), usbnum(%s).", key, sn, usbnum);
        return;
    }

    char id[128] = {0};
    const int opened = QZPrinterOpenUSB(id, sizeof id, "ANY", "", sn.c_str());
    if (opened != 0) {
        char message[256] = {0};
        QZGetErrorString(opened, message, sizeof message);
        message[sizeof message - 1] = '\0';
        LogError("Printer failed to open deviceKey(%s), sn(%s), usbnum(%s), code(%d) msg(%s)",
                 key, sn, usbnum, opened, std::string(message));
        return;
    }
    // An id that fills the buffer has no terminator.
    const std::string openedId(id, strnlen(id, sizeof id));
    QZSetDelayTime(openedId.c_str(), 50);
    item_.printerId = mylib::Trim(openedId);

    // close refers to item_.printerId, so that member must not change while close and the guard
    // live.
    MVK_MyLambda_closePrinter close(item_.printerId);
    mylib::MyLambdaGuard guard(&close);
    UpdateOpenPrinter();
}

void TaskUpdateFirewareVersion::UpdateOpenPrinter()
{
    const std::string query = mylib::HexToBytes(VersionQueryHex);
    QZWriteData(item_.printerId.c_str(), query.data(), static_cast<int>(query.size()));

    char reply[64] = {0};
    int count = 0;
    QZReadDataFull(item_.printerId.c_str(), reply, sizeof reply, &count, VersionReplyLength, 3);
    // Anything but exactly eight bytes, a short read included, ends the task without an update.
    if (count != VersionReplyLength) {
        LogError("GetFirmVersion Error,readLength != 8 ,readLength:(%d) ", count);
        return;
    }

    // Bytes 5 and 6 are the two digits of the major version.
    const signed char tens = static_cast<signed char>(reply[5]);
    const signed char units = static_cast<signed char>(reply[6]);
    // Digits '0' and '2' (version 02) go on to the update; '0' and '3' stop at the units test, '1'
    // and '0' at the tens test.
    if (units >= '3' || tens > '0') {
        LogInfo("FirmVersion more than 3, not update!!");
        return;
    }

    char fileName[128] = {0};
    ReadFirmwareVersionConfig(fileName);
    if (fileName[0] == '\0') {
        LogError("FirmVersion Config format error!!");
        return;
    }
    const std::string path = mylib::GetExeDirectory(false) + "/" + fileName;
    QZFirmWareDownLoad(item_.printerId.c_str(), "bin", path.c_str(), "", nullptr, nullptr, true, "AUTO");
}
