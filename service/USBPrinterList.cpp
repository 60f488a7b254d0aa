/*
 * Reads the printer library's list of attached USB printers, with entries split at "|" and fields
 * at ";", into USBPrinterInfo values, and looks one printer up by its serial.
 */
#include "service/USBPrinterList.h"

#include <cstring>

#include "libmvk/text/StringOperations.h"
#include "qz_printer.h"

const char* const ServicedVidPid = "VID_3E91&PID_9007";

std::vector<USBPrinterInfo> QueryUSBPrinterList()
{
    char buffer[2048] = {0};
    QZGetUSBPrinterList(buffer, sizeof buffer);
    // The library zero-fills the buffer; the last byte keeps the text ended.
    buffer[sizeof buffer - 1] = '\0';

    std::vector<USBPrinterInfo> printers;
    for (const std::string& entry : mylib::SplitString(buffer, "|", false)) {
        const std::vector<std::string> f = mylib::SplitString(entry, ";", false);
        // An entry with fewer than six fields is dropped, and fields past the sixth are ignored.
        if (f.size() > 5)
            printers.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return printers;
}

USBPrinterInfo FindUSBPrinter(const std::string& id)
{
    for (const USBPrinterInfo& printer : QueryUSBPrinterList()) {
        if (printer.sn == id)
            return printer;
    }
    return {};
}
