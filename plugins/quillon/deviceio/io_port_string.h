// Conversion of legacy comma-separated port strings into port URIs.
#pragma once

// Converts a legacy port string such as "COM3,9600,n,8,1,n",
// "NET,192.168.1.10,9100", "USB,<serial>", "BT,<address>", "LPT1",
// "FILE,<name>" or "BUF" into canonical URI text in out (size bytes).
// text is split and upper-cased in place. Returns 0, -301 (too few fields),
// -4 (unrecognised bus) or -2 (out too small).
int io_port_string_to_uri(char* out, int size, char* text);
