#pragma once

#include <string>

#include "service/USBPrinterList.h"

// What a firmware-update task carries about its printer.
struct PrinterItem {
    std::string printerId;  // empty until the task has opened the printer
    USBPrinterInfo usb;
    std::string deviceKey;  // never filled; shown in the task's log lines
};
