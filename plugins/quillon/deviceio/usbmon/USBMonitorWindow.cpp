/*
 * Wraps the Win32 calls of the monitor thread: registering the class, creating the hidden window,
 * subscribing it to device-interface broadcasts, tearing these down, and decoding WM_DEVICECHANGE
 * parameters into a kind and an interface name. The window must exist before its notification is
 * registered. Teardown releases the notification before destroying the window. The class is
 * unregistered separately, once no window of it is left.
 */
#include "USBMonitorWindow.h"

#include <initguid.h>
#include <winioctl.h>
#include <usbprint.h>
#include <dbt.h>

#include <cstddef>
#include <cstring>

namespace {

const char kClassName[] = "USBMonitorClass";
const char kWindowTitle[] = "USBMonitor";

// A class still registered from an earlier start is reused as it is, so its window procedure stays
// the one it was first registered with.
bool registerClassWhenMissing(HINSTANCE instance, WNDPROC proc)
{
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExA(instance, kClassName, &existing))
        return true;

    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));   // IDI_APPLICATION
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    return RegisterClassExA(&wc) != 0;
}

} // namespace

HWND createUSBMonitorWindow(WNDPROC proc)
{
    // This is the host program's module, not this library's. unregisterUSBMonitorClass passes the
    // same instance, so the two calls match.
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registerClassWhenMissing(instance, proc))
        return nullptr;
    // Never shown: it exists only to receive WM_DEVICECHANGE.
    return CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CLIENTEDGE, kClassName, kWindowTitle,
                           WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                           nullptr, nullptr, instance, nullptr);
}

HDEVNOTIFY registerUSBMonitorNotification(HWND window)
{
    DEV_BROADCAST_DEVICEINTERFACE_A filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_USBPRINT;
    // With every interface class the filter's class is only nominal: the
    // window procedure picks the USB printer class itself.
    return RegisterDeviceNotificationA(
        window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
}

void destroyUSBMonitorWindow(HWND window, HDEVNOTIFY notification)
{
    // The notification is released before the window it targets is destroyed.
    if (notification != nullptr)
        UnregisterDeviceNotification(notification);
    if (window != nullptr)
        DestroyWindow(window);
}

void unregisterUSBMonitorClass()
{
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
}

USBDeviceChange readUSBDeviceChange(WPARAM event, LPARAM broadcast)
{
    // A null lParam counts as NotInterface, so the message goes on to DefWindowProc.
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(broadcast);
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
        return {USBDeviceChangeKind::NotInterface, std::string()};
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        return {USBDeviceChangeKind::Other, std::string()};

    // The broadcast's size bounds both the class and the name that follows
    // it; a name not terminated within that size is not trusted.
    const std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);
    // The class GUID lies before the name, so this check also keeps the class comparison below
    // within the declared size.
    if (header->dbch_size <= nameOffset)
        return {USBDeviceChangeKind::Other, std::string()};
    const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(header);
    if (!IsEqualGUID(device->dbcc_classguid, GUID_DEVINTERFACE_USBPRINT))
        return {USBDeviceChangeKind::Other, std::string()};
    // For example, a size 60 bytes past the name's offset gives a room of 60, and the terminator
    // must lie within those bytes.
    const std::size_t room = header->dbch_size - nameOffset;
    const void* end = std::memchr(device->dbcc_name, '\0', room);
    if (end == nullptr)
        return {USBDeviceChangeKind::Other, std::string()};

    // Only arrival and remove-complete events pass the check above, so every non-arrival here is a
    // removal.
    const USBDeviceChangeKind kind = event == DBT_DEVICEARRIVAL
                                         ? USBDeviceChangeKind::PrinterArrival
                                         : USBDeviceChangeKind::PrinterRemoval;
    return {kind, std::string(device->dbcc_name, static_cast<const char*>(end))};
}
