// zelt_io_list_usb and zelt_io_get_vidpid: the printers on the built-in
// list, by location or by hardware id.
#include <cstring>
#include <string>
#include <vector>

#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "plugins/quillon/deviceio/usb/usb_qualification.h"
#include "zelt_io.h"

namespace {

enum ListMode { list_locations = 0, port_to_location = 1, unsupported_mode = 2 };

// The printers on the built-in list that report a location.
std::vector<UsbPrinterIdentity> built_in_printers(const UsbEnumeration& found) {
    std::vector<UsbPrinterIdentity> listed;
    for (const UsbPrinterIdentity& printer : found.printers)
        if (printer.has_hardware_id && printer.has_location &&
            usb_on_built_in_list(usb_upper(printer.hardware_id)))
            listed.push_back(printer);
    return listed;
}

// "Port_#0001.Hub_#0003|Port_#0002.Hub_#0003": a location that does not fit
// is skipped and makes the result -2 until a later one fits. *length counts
// every appended "|", the removed last one included.
int write_locations(const std::vector<UsbPrinterIdentity>& listed, char* buffer, int size,
                    int* length) {
    int result = 0;
    int room = size;
    char* end = buffer;
    for (const UsbPrinterIdentity& printer : listed) {
        const int needed = static_cast<int>(printer.location.size()) + 1;
        if (needed + 1 > room) {
            result = ZELT_IO_ERR_BUFFER;
            continue;
        }
        std::memcpy(end, printer.location.data(), printer.location.size());
        end += printer.location.size();
        *end++ = '|';
        *end = '\0';
        room -= needed;
        *length += needed;
        result = 0;
    }
    if (end != buffer) end[-1] = '\0';
    return result;
}

// Turns the spooler port name in buffer (such as USB001) into "USB,<location>"
// of the printer whose child node carries it.
int write_port_location(const std::vector<UsbPrinterIdentity>& listed, char* buffer, int size,
                        const std::string& port) {
    if (listed.empty()) return ZELT_IO_ERR_UNKNOWN_MODEL;
    for (const UsbPrinterIdentity& printer : listed) {
        if (printer.child_id.find(port) == std::string::npos) continue;
        const std::string text = "USB," + printer.location;
        if (static_cast<int>(text.size()) + 1 > size) return ZELT_IO_ERR_BUFFER;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return 0;
    }
    return ZELT_IO_ERR_NO_TARGET_PRINTER;
}

}  // namespace

extern "C" int ZELT_CALL zelt_io_list_usb(char* buffer, int size, int* length, int mode) {
    if (!length) return ZELT_IO_ERR_PARAM;
    *length = 0;
    if (!buffer || size < 1) return ZELT_IO_ERR_PARAM;
    std::string port;
    if (mode == port_to_location) {
        port.assign(buffer, strnlen(buffer, static_cast<std::size_t>(size)));
        if (port.empty() || port.size() == static_cast<std::size_t>(size)) return ZELT_IO_ERR_PARAM;
    } else if (mode == list_locations) {
        buffer[0] = '\0';
    }
    const UsbEnumeration found = usb_enumerate_printers();
    if (found.list_error != 0) return found.list_error;
    const std::vector<UsbPrinterIdentity> listed = built_in_printers(found);
    int result;
    switch (mode) {
        case list_locations: result = write_locations(listed, buffer, size, length); break;
        case port_to_location: result = write_port_location(listed, buffer, size, port); break;
        case unsupported_mode: result = ZELT_IO_ERR_NOT_SUPPORTED; break;
        default: result = listed.empty() ? ZELT_IO_ERR_UNKNOWN_MODEL : ZELT_IO_ERR_PARAM; break;
    }
    return result == 0 && found.walk_error != 0 ? found.walk_error : result;
}

extern "C" int ZELT_CALL zelt_io_get_vidpid(char* out) {
    if (!out) return ZELT_IO_ERR_PARAM;
    const UsbEnumeration found = usb_enumerate_printers();
    if (found.list_error != 0) return found.list_error;
    int result = ZELT_IO_ERR_UNKNOWN_MODEL;
    for (const UsbPrinterIdentity& printer : found.printers) {
        if (!printer.has_hardware_id) continue;
        const std::string upper_id = usb_upper(printer.hardware_id);
        if (!usb_on_built_in_list(upper_id)) continue;
        // Without a terminator: the caller hands in 256 zeroed bytes.
        std::memcpy(out, upper_id.data(), upper_id.size());
        result = 0;
        break;
    }
    return result == 0 && found.walk_error != 0 ? found.walk_error : result;
}
