// The USB monitor's hidden window and the Win32 calls around it.
#ifndef QUILLON_DEVICEIO_USBMON_USBMONITORWINDOW_H
#define QUILLON_DEVICEIO_USBMON_USBMONITORWINDOW_H

#include <windows.h>

#include <string>

// Posted to the window to end the monitor's message loop.
constexpr UINT kUSBMonitorStopMessage = WM_USER + 2;

// Registers the class "USBMonitorClass" for proc unless it exists already and
// creates the hidden window "USBMonitor" of the calling thread. Null when the
// window cannot be created.
HWND createUSBMonitorWindow(WNDPROC proc);

// Asks Windows to notify window of device-interface changes of every class,
// so that the window procedure filters them itself. Null on failure.
HDEVNOTIFY registerUSBMonitorNotification(HWND window);

// Undoes registerUSBMonitorNotification and createUSBMonitorWindow; either
// handle may be null. Must run on the window's thread.
void destroyUSBMonitorWindow(HWND window, HDEVNOTIFY notification);

// Removes the window class once no window of it is left.
void unregisterUSBMonitorClass();

// What a WM_DEVICECHANGE message carries for the monitor.
enum class USBDeviceChangeKind {
    NotInterface,   // no device-interface broadcast: not the monitor's
    Other,          // an interface broadcast of another event or class
    PrinterArrival, // a USB printer interface arrived
    PrinterRemoval  // a USB printer interface was removed
};

struct USBDeviceChange {
    USBDeviceChangeKind kind;
    std::string interfaceName; // set for the two printer kinds
};

// Decodes the parameters of a WM_DEVICECHANGE message. The interface name is
// read only within the size the broadcast declares.
USBDeviceChange readUSBDeviceChange(WPARAM event, LPARAM broadcast);

#endif
