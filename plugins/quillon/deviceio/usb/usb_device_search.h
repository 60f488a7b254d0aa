// Finding the one USB printer a port names.
#pragma once

#include <string>

#include "plugins/quillon/deviceio/usb/usb_printer_source.h"

// What a port's URI asks for. With any set, the first printer that
// qualifies is taken; otherwise each non-empty criterion is an alternative.
struct UsbSelection {
    bool any = true;
    std::string device;       // URI device part unless "DEVICE": bus relation or serial
    std::string device_name;  // URI device part, at most 31 characters
    std::string location;     // "location" option
    std::string portnum;      // "portnum" option, part of the child node's id
    std::string vid;          // "vid" and "pid" options, used together
    std::string pid;
};

struct UsbSearchResult {
    int code = 0;          // 0, -372 (none found), -9, or the class list's error
    bool guarded = false;  // the search met the guarded device
    UsbPrinterIdentity chosen;
};

// Walks the present printers in enumeration order and takes the first that
// qualifies and is chosen by the selection.
UsbSearchResult usb_find_device(const UsbSelection& selection);
