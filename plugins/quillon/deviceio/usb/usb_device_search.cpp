/*
 * Picks the USB printer that a port's selection names. usb_find_device takes one enumeration and
 * skips printers that lack a device path, hardware id or location, or that do not qualify. It
 * returns the first printer that chooses accepts. Meeting the guarded device is recorded in the
 * result even when the search then fails. Printers after the chosen one are never examined, so the
 * guarded flag covers only the printers walked up to it.
 */
#include "plugins/quillon/deviceio/usb/usb_device_search.h"

#include <cstring>

#include "plugins/quillon/deviceio/usb/usb_qualification.h"
#include "zelt_io.h"

namespace {

bool equal_ignoring_case(const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) == 0;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The criteria are alternatives, tried in this order. First, vid with pid as a substring of the
// upper-cased hardware id: vid 3e91 and pid 6001 match USB\VID_3E91&PID_6001&REV_0100. Then
// location, equal ignoring case. Then device against the bus relation or the instance tail, or
// device_name inside the child id. Last, portnum inside the child id.
bool chooses(const UsbSelection& selection, const UsbPrinterIdentity& printer) {
    if (selection.any) return true;
    if (!selection.vid.empty() && !selection.pid.empty() &&
        contains(usb_upper(printer.hardware_id),
                 usb_upper("VID_" + selection.vid + "&PID_" + selection.pid)))
        return true;
    if (!selection.location.empty() && equal_ignoring_case(selection.location, printer.location))
        return true;
    if (!selection.device.empty() &&
        (equal_ignoring_case(selection.device, printer.bus_relation) ||
         equal_ignoring_case(selection.device, usb_instance_tail(printer.instance_id)) ||
         contains(printer.child_id, selection.device_name)))
        return true;
    return !selection.portnum.empty() && contains(printer.child_id, selection.portnum);
}

}  // namespace

UsbSearchResult usb_find_device(const UsbSelection& selection) {
    UsbSearchResult result;
    const UsbEnumeration found = usb_enumerate_printers();
    if (found.list_error != 0) {
        result.code = found.list_error;
        return result;
    }
    for (const UsbPrinterIdentity& printer : found.printers) {
        if (!printer.has_device_path || !printer.has_hardware_id || !printer.has_location) continue;
        const UsbQualification qualification = usb_qualify(usb_upper(printer.hardware_id));
        if (qualification == UsbQualification::none) continue;
        if (qualification == UsbQualification::guarded) result.guarded = true;
        if (chooses(selection, printer)) {
            result.chosen = printer;
            return result;
        }
    }
    // When no printer is chosen, a walk that ran out of memory reports that error. Any other walk
    // error, or a clean end of the walk, reports not found.
    result.code = found.walk_error == ZELT_IO_ERR_NO_MEMORY ? ZELT_IO_ERR_NO_MEMORY
                                                            : ZELT_IO_ERR_USB_NOT_FOUND;
    return result;
}
