// The present USB printers as the system reports them, and the one place
// where the driver, the location list and the printer list ask for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One present interface of the USB printer class. Each text is what the
// system reported (ANSI code page, cut to 255 characters); a has_ flag is
// false when the property could not be read.
struct UsbPrinterIdentity {
    bool has_device_path = false;
    std::string device_path;   // interface path, opened for I/O
    bool has_hardware_id = false;
    std::string hardware_id;   // e.g. USB\VID_3E91&PID_6001&REV_0100
    bool has_location = false;
    std::string location;      // e.g. Port_#0001.Hub_#0003
    std::string bus_relation;  // first child node, e.g. USBPRINT\Model\7&2fdb3c4&0&USB001
    std::string instance_id;   // e.g. USB\VID_3E91&PID_6001\A1B2C3
    std::string child_id;      // device id of the first child node
};

struct UsbEnumeration {
    // The class list could not be built: the system's error, or -300.
    int list_error = 0;
    // The walk over the class list stopped on an error other than its end.
    int walk_error = 0;
    std::vector<UsbPrinterIdentity> printers;  // in enumeration order
};

// The present printers of the USB printer interface class, in enumeration
// order.
UsbEnumeration usb_enumerate_printers();

// The SetupAPI / configuration-manager enumeration itself.
UsbEnumeration usb_enumerate_setupapi();

// The one seam of the USB search: replaces the enumeration that every search,
// location list and printer list uses (tests present printers the machine
// does not have); an empty function restores the system's. Safe from any
// thread: a search that already runs finishes with the enumeration it took.
void usb_set_printer_source(std::function<UsbEnumeration()> source);

// The part of an instance id after its last "\", or " " when it has none:
// the serial number of a printer that reports one.
std::string usb_instance_tail(const std::string& instance_id);
