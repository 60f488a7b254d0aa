#include "plugins/quillon/deviceio/usb/usb_printer_source.h"

#include <mutex>
#include <utility>

namespace {

// The replacement enumeration and its lock: a port's search may run on any
// thread while a test sets or clears the replacement.
struct PrinterSource {
    std::mutex lock;
    std::function<UsbEnumeration()> replacement;
};

PrinterSource& printer_source() {
    static PrinterSource source;
    return source;
}

}  // namespace

UsbEnumeration usb_enumerate_printers() {
    std::function<UsbEnumeration()> replacement;
    {
        PrinterSource& source = printer_source();
        std::lock_guard<std::mutex> guard(source.lock);
        replacement = source.replacement;
    }
    // Called outside the lock: a slow enumeration holds up no one.
    return replacement ? replacement() : usb_enumerate_setupapi();
}

void usb_set_printer_source(std::function<UsbEnumeration()> source) {
    PrinterSource& current = printer_source();
    std::lock_guard<std::mutex> guard(current.lock);
    current.replacement = std::move(source);
}

std::string usb_instance_tail(const std::string& instance_id) {
    const auto slash = instance_id.rfind('\\');
    if (slash == std::string::npos) return " ";
    return instance_id.substr(slash + 1);
}
