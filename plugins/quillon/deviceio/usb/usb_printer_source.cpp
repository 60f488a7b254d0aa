#include "plugins/quillon/deviceio/usb/usb_printer_source.h"

#include <utility>

namespace {

std::function<UsbEnumeration()>& printer_source() {
    static std::function<UsbEnumeration()> source;
    return source;
}

}  // namespace

UsbEnumeration usb_enumerate_printers() {
    const auto& source = printer_source();
    return source ? source() : usb_enumerate_setupapi();
}

void usb_set_printer_source(std::function<UsbEnumeration()> source) {
    printer_source() = std::move(source);
}

std::string usb_instance_tail(const std::string& instance_id) {
    const auto slash = instance_id.rfind('\\');
    if (slash == std::string::npos) return " ";
    return instance_id.substr(slash + 1);
}
