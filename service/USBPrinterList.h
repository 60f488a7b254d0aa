#pragma once

#include <string>
#include <vector>

// One entry of the library's USB printer list, its six fields in order.
struct USBPrinterInfo {
    std::string usb;       // "USB," and the serial
    std::string sn;        // the serial: the USB monitor's device id, opened by
    std::string model;
    std::string vidPid;    // "VID_xxxx&PID_xxxx"
    std::string usbNum;    // the spooler port, such as USB001
    std::string location;
};

// The maker's printers the service updates.
extern const char* const ServicedVidPid;  // "VID_3E91&PID_9007"

// The attached USB printers, as many as the library's 2048-byte list holds.
std::vector<USBPrinterInfo> QueryUSBPrinterList();

// The printer whose serial is id exactly; all fields empty when none.
USBPrinterInfo FindUSBPrinter(const std::string& id);
