// The states of an open printer and their names.
#pragma once

enum PrinterState {
    PrinterDisconnected = 0,  // no open port (new, closed, or reconnecting)
    PrinterReady = 1,         // open and not in use
    PrinterWorking = 2,       // an operation holds the use lock
};

// "disconnect", "ready", "working", indexed by PrinterState. Read by the
// console's printer list and the plug-in's list of usable printers.
extern const char* const PrinterStateName[3];
