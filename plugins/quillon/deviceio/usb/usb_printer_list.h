// The text that describes every attached USB printer the library accepts.
//
// Entries "USB,<serial>;<serial>;<model>;VID_vvvv&PID_pppp;<spooler port>;<location>"
// follow one another, each ended by "|" except the last. A part that cannot
// be found is a single blank (the spooler port is then empty); a printer
// without a location is not listed.
#pragma once

// Fills buffer (size bytes, zeroed first) with the list text. An entry that
// does not fit is left out; a later, shorter one may still be appended.
// -1 for a null buffer or a size below 1; the system's error (or -300) when
// the class list cannot be built; else 0, also for an empty list.
int getUSBPrinterList(char* buffer, int size);
