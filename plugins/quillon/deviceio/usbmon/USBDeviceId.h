// Serial number of a USB printer taken from its device-interface name.
#ifndef QUILLON_DEVICEIO_USBMON_USBDEVICEID_H
#define QUILLON_DEVICEIO_USBMON_USBDEVICEID_H

#include <string>

// The name is split at "#" (empty pieces dropped) and the third piece is the
// device's instance part, which for a USB printer is its serial number:
// \\?\USB#VID_3E91&PID_6001#A1B2C3#{28d78fad-...} gives "A1B2C3".
// Names of fewer than three pieces give the empty text.
std::string usbDeviceIdFromName(const char* name);

#endif
