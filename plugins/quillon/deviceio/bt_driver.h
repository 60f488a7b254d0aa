// The Bluetooth driver (buses "BT" and "Bluetooth"): a printer reached over
// an RFCOMM socket, channel 1.
//
// URI options: "address" (required, the 64-bit device address in hexadecimal
// without separators, such as 1A2B3C4D5E6F) and "pin" (optional; kept with
// the port, pairing is left to the system).
#pragma once

#include "plugins/quillon/deviceio/io_driver.h"

// Makes a driver table with a new unconfigured context; 0 or -2.
int bt_driver_create(zelt_io_driver** out);
void bt_driver_free(zelt_io_driver* driver);
