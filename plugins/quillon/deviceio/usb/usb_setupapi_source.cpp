// Reads the present USB printer interfaces through SetupAPI and the
// configuration manager.
#include <windows.h>
#include <initguid.h>
#include <devpkey.h>
#include <setupapi.h>
#include <cfgmgr32.h>

#include <new>
#include <vector>

#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "zelt_io.h"

namespace {

// GUID_DEVINTERFACE_USBPRINT
const GUID usb_print_class = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

// Every text read from the system is cut to this many characters.
constexpr DWORD text_limit = 255;

// When the last error is 0, the given fallback is used, so a failed list always yields an error
// code.
int last_error_or(int fallback) {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : fallback;
}

std::string cut(const char* text) {
    std::string result(text);
    if (result.size() > text_limit) result.resize(text_limit);
    return result;
}

// A registry property as text (the first string of a multi-string), cut to
// the limit; a longer property is cut, not lost.
bool read_property(HDEVINFO list, SP_DEVINFO_DATA* info, DWORD property, std::string& out) {
    DWORD needed = 0;
    // This first call only asks for the size, and its failure for lack of a buffer is expected. A
    // needed of 0 means the property is absent or unreadable.
    SetupDiGetDeviceRegistryPropertyA(list, info, property, nullptr, nullptr, 0, &needed);
    if (needed == 0) return false;
    // The extra zero byte ends the text even when the stored value lacks a terminator. For a
    // multi-string, cut stops at the end of the first string.
    std::vector<char> buffer(needed + 1, '\0');
    if (!SetupDiGetDeviceRegistryPropertyA(list, info, property, nullptr,
                                           reinterpret_cast<BYTE*>(buffer.data()), needed, nullptr))
        return false;
    out = cut(buffer.data());
    return true;
}

// A UTF-16 device property (string or string list) as ANSI text of its
// first string; empty when it cannot be read.
std::string read_wide_property(HDEVINFO list, SP_DEVINFO_DATA* info, const DEVPROPKEY& key) {
    DEVPROPTYPE type = 0;
    DWORD needed = 0;
    // This is a size query as above. needed counts bytes, so less than one wide character means
    // there is nothing to read.
    SetupDiGetDevicePropertyW(list, info, &key, &type, nullptr, 0, &needed, 0);
    if (needed < sizeof(wchar_t)) return {};
    // The extra wide zero guarantees termination of the first string.
    std::vector<wchar_t> wide(needed / sizeof(wchar_t) + 1, L'\0');
    if (!SetupDiGetDevicePropertyW(list, info, &key, &type, reinterpret_cast<BYTE*>(wide.data()),
                                   needed, nullptr, 0))
        return {};
    // With length -1 the conversion includes the terminator and stops at the first zero, so only
    // the first string of a list is converted. This call sizes the ANSI buffer; the next one fills
    // it.
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::vector<char> narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, narrow.data(), size, nullptr, nullptr);
    return cut(narrow.data());
}

std::string read_child_id(DEVINST instance) {
    DEVINST child = 0;
    // Only the first child node is read; a device without a child gets an empty id.
    if (CM_Get_Child(&child, instance, 0) != CR_SUCCESS) return {};
    char buffer[text_limit + 1] = {};
    // Passing text_limit leaves the last byte of the zeroed buffer as the terminator.
    if (CM_Get_Device_IDA(child, buffer, text_limit, 0) != CR_SUCCESS) return {};
    return cut(buffer);
}

// The interface path of the device's printer interface; false when it has
// none that can be read.
bool read_device_path(HDEVINFO list, SP_DEVINFO_DATA* info, std::string& out) {
    SP_DEVICE_INTERFACE_DATA interface_data = {};
    interface_data.cbSize = sizeof interface_data;
    // Only interface index 0 of the printer class is used.
    if (!SetupDiEnumDeviceInterfaces(list, info, &usb_print_class, 0, &interface_data)) return false;
    DWORD needed = 0;
    SetupDiGetDeviceInterfaceDetailA(list, &interface_data, nullptr, 0, &needed, nullptr);
    // needed must at least cover the fixed part of the detail structure, whose cbSize is set
    // below.
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) return false;
    std::vector<char> storage(needed, '\0');
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
    // cbSize is the size of the fixed structure, not of the allocated storage, as SetupAPI
    // requires.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(list, &interface_data, detail, needed, nullptr, nullptr))
        return false;
    out = detail->DevicePath;
    return true;
}

}  // namespace

UsbEnumeration usb_enumerate_setupapi() {
    UsbEnumeration result;
    HDEVINFO list = SetupDiGetClassDevsA(&usb_print_class, nullptr, nullptr,
                                         DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) {
        result.list_error = last_error_or(ZELT_IO_ERR_PORT);
        return result;
    }
    try {
        // The walk ends at ERROR_NO_MORE_ITEMS. Any other failure is kept as walk_error and also
        // ends the walk, and the printers read so far stay in the result.
        for (DWORD index = 0;; ++index) {
            SP_DEVINFO_DATA info = {};
            info.cbSize = sizeof info;
            if (!SetupDiEnumDeviceInfo(list, index, &info)) {
                const DWORD error = GetLastError();
                if (error != ERROR_NO_MORE_ITEMS) result.walk_error = static_cast<int>(error);
                break;
            }
            // Each enumerated device is kept even when its properties fail, and the has_ flags let
            // callers skip it. bus_relation, instance_id and child_id are simply empty when they
            // cannot be read.
            UsbPrinterIdentity printer;
            printer.has_device_path = read_device_path(list, &info, printer.device_path);
            printer.has_hardware_id = read_property(list, &info, SPDRP_HARDWAREID, printer.hardware_id);
            printer.has_location =
                read_property(list, &info, SPDRP_LOCATION_INFORMATION, printer.location);
            printer.bus_relation = read_wide_property(list, &info, DEVPKEY_Device_BusRelations);
            printer.instance_id = read_wide_property(list, &info, DEVPKEY_Device_InstanceId);
            printer.child_id = read_child_id(info.DevInst);
            result.printers.push_back(std::move(printer));
        }
    } catch (const std::bad_alloc&) {
        result.walk_error = ZELT_IO_ERR_NO_MEMORY;
    }
    // The list is destroyed on every path after it was created, including after an allocation
    // failure.
    SetupDiDestroyDeviceInfoList(list);
    return result;
}
