/*
 * Builds the list text of getUSBPrinterList from one enumeration. Each printer that has a device
 * path, hardware id and location, and that qualifies, gets an entry. The entry holds its instance
 * tail, the model and spooler port taken from the bus relation, the four-character VID and PID,
 * and its location. Entries are copied in enumeration order. The last entry's "|" is overwritten
 * to end the text.
 */
#include "plugins/quillon/deviceio/usb/usb_printer_list.h"

#include <cstring>
#include <string>

#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "plugins/quillon/deviceio/usb/usb_qualification.h"
#include "zelt_io.h"

namespace {

constexpr std::size_t entry_limit = 255;

// USBPRINT\Model\7&2fdb3c4&0&USB001 -> Model
std::string model_of(const std::string& bus_relation) {
    const auto first = bus_relation.find('\\');
    // A bus relation with no backslash gives a single blank. One with a single backslash yields
    // everything after it.
    if (first == std::string::npos) return " ";
    const auto second = bus_relation.find('\\', first + 1);
    return bus_relation.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                      : second - first - 1);
}

// The four characters after key, when at least five follow it.
std::string id_part(const std::string& upper_hardware_id, const char* key) {
    const auto at = upper_hardware_id.find(key);
    if (at == std::string::npos) return " ";
    const auto start = at + std::strlen(key);
    // Five following characters are required although only four are taken. In
    // USB\VID_3E91&PID_6001, PID_ is followed by only four characters, so the part is a blank.
    // With &REV_0100 appended, it gives 6001.
    if (upper_hardware_id.size() - start < 5) return " ";
    return upper_hardware_id.substr(start, 4);
}

// USBPRINT\Model\7&2fdb3c4&0&USB001 -> USB001
std::string spooler_port_of(const std::string& bus_relation) {
    const auto amp = bus_relation.rfind('&');
    std::string last = amp == std::string::npos ? bus_relation : bus_relation.substr(amp + 1);
    // Only the last &-separated field is kept, and only when it contains USB; otherwise the result
    // is empty.
    return last.find("USB") != std::string::npos ? last : std::string();
}

// One printer's entry, ended by "|", at most 255 characters.
std::string usb_printer_list_entry(const UsbPrinterIdentity& printer) {
    const std::string serial = usb_instance_tail(printer.instance_id);
    const std::string upper_id = usb_upper(printer.hardware_id);
    std::string entry = "USB," + serial + ";" + serial + ";" + model_of(printer.bus_relation) +
                        ";VID_" + id_part(upper_id, "VID_") + "&PID_" + id_part(upper_id, "PID_") +
                        ";" + spooler_port_of(printer.bus_relation) + ";" + printer.location;
    // Cut the fields, not the separator, so that entries never run together.
    if (entry.size() > entry_limit - 1) entry.resize(entry_limit - 1);
    return entry + "|";
}

}  // namespace

int getUSBPrinterList(char* buffer, int size) {
    if (!buffer || size < 1) return ZELT_IO_ERR_PARAM;
    // Zeroing first leaves a valid empty string when nothing is listed or the class list fails.
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    const UsbEnumeration found = usb_enumerate_printers();
    if (found.list_error != 0) return found.list_error;
    std::size_t used = 0;
    for (const UsbPrinterIdentity& printer : found.printers) {
        if (!printer.has_device_path || !printer.has_hardware_id || !printer.has_location) continue;
        if (usb_qualify(usb_upper(printer.hardware_id)) == UsbQualification::none) continue;
        const std::string entry = usb_printer_list_entry(printer);
        // The +1 keeps room for a terminator. A skipped entry does not end the loop, so later,
        // shorter entries may still fit.
        if (used + entry.size() + 1 > static_cast<std::size_t>(size)) continue;
        std::memcpy(buffer + used, entry.data(), entry.size());
        used += entry.size();
    }
    // The final "|" becomes the terminator. Example: with size 10 and one 9-character entry, used
    // is 9 and buffer[8] ends the text.
    if (used > 0) buffer[used - 1] = '\0';
    return 0;
}
