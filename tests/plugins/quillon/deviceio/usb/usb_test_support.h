// Present USB printers for tests, and a private current directory for the
// pattern file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "plugins/quillon/deviceio/usb/usb_qualification.h"

namespace usb_test {

// A printer with every property readable. serial becomes the tail of the
// instance id, port (such as USB001) the tail of its child node.
inline UsbPrinterIdentity printer(const std::string& hardware_id, const std::string& location,
                                  const std::string& serial, const std::string& model = "Model",
                                  const std::string& port = "USB001") {
    UsbPrinterIdentity p;
    p.has_device_path = true;
    p.device_path = "\\\\?\\usb#" + serial + "#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    p.has_hardware_id = true;
    p.hardware_id = hardware_id;
    p.has_location = true;
    p.location = location;
    p.bus_relation = "USBPRINT\\" + model + "\\7&2fdb3c4&0&" + port;
    p.instance_id = "USB\\VID_3E91&PID_6001\\" + serial;
    p.child_id = "USBPRINT\\" + usb_upper(model) + "\\7&2FDB3C4&0&" + port;
    return p;
}

// While it lives, the library sees these printers instead of the system's.
class PresentPrinters {
public:
    explicit PresentPrinters(std::vector<UsbPrinterIdentity> printers, int list_error = 0,
                             int walk_error = 0) {
        UsbEnumeration e;
        e.printers = std::move(printers);
        e.list_error = list_error;
        e.walk_error = walk_error;
        usb_set_printer_source([e] { return e; });
    }
    ~PresentPrinters() { usb_set_printer_source({}); }
    PresentPrinters(const PresentPrinters&) = delete;
    PresentPrinters& operator=(const PresentPrinters&) = delete;
};

// Makes a new empty directory the current one, and restores the old one
// (removing the new one with its files) at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes a file of that name into the directory.
    void write(const char* name, const std::string& content) const;
    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

}  // namespace usb_test
