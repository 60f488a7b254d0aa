// One printer found by network discovery, as its answer and its network
// settings describe it. Every field is text and starts empty; a field whose
// source is missing stays empty.
#pragma once

#include <string>

struct NetPrinterInfo {
    std::string ip;       // answer line 1: the printer's IPv4 address
    std::string status;   // answer line 2: "ready" when idle
    std::string extra;    // answer line 3: kept, not reported
    std::string sn;       // answer line 4: serial number
    std::string mac;      // answer line 5: MAC address text
    std::string name;     // answer line 6: printer name
    std::string fw;       // answer line 7: firmware version
    std::string dpi;      // answer line 8: resolution
    std::string mask;     // settings bytes 8 to 11, dotted
    std::string gateway;  // settings bytes 12 to 15, dotted
    std::string dhcp;     // settings byte 22: "ON" for 1, else "OFF"
};
