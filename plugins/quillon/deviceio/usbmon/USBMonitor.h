// USB monitor: tells registered callbacks when a USB printer is plugged in
// or removed.
//
// A thread of its own keeps a hidden window of class "USBMonitorClass" that
// Windows notifies of device-interface changes; changes of the USB printer
// interface class are passed on with the printer's serial number. The state
// is process-wide. Registrations may be made before the monitor runs; stopping
// it drops them all.
#ifndef QUILLON_DEVICEIO_USBMON_USBMONITOR_H
#define QUILLON_DEVICEIO_USBMON_USBMONITOR_H

// Called on the monitor thread with the registration's context, the printer's
// serial number (valid during the call only) and removed = 1 on removal, 0 on
// arrival. The returned value is ignored. Callbacks run one after another
// while the registration lock is held; a callback may register or unregister.
typedef int(__cdecl* USBNotifyCallback)(void* context, const char* deviceId, int removed);

// Registers callback and returns its id: the callback's address as a signed
// 32-bit value widened to 64 bits. Registering the same callback again keeps
// its id and replaces its context. Callbacks are called in ascending id order.
long long usbMonitorAdd(USBNotifyCallback callback, void* context);

// Drops the registration of id when there is one. Returns 1 either way.
int usbMonitorRemove(long long id);

// Starts the monitor thread unless it runs already; on return its window
// exists (unless creating it failed, which leaves the monitor inactive).
// Returns 0.
int usbMonitorStart();

// Ends the monitor thread and waits for it, drops every registration and
// removes the window, its device notification and its class. Returns 0.
// Must not be called from a callback.
int usbMonitorStop();

#endif
