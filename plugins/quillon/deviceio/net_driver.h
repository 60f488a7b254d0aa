// The TCP driver (bus "NET"): a network printer reached over a TCP
// connection, by default on port 9100.
//
// URI options: "ip" (required, dotted IPv4 text) and "port" (optional, read
// with C's "%i" rules, so 0x238C is accepted; missing or unreadable: 9100).
#pragma once

#include "plugins/quillon/deviceio/io_driver.h"

// Makes a driver table with a new unconfigured context; 0 or -2.
int net_driver_create(zelt_io_driver** out);
void net_driver_free(zelt_io_driver* driver);
