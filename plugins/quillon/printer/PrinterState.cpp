/*
 * Gives the three printer states their names, with index 0, PrinterDisconnected, named
 * "disconnect".
 */
#include "plugins/quillon/printer/PrinterState.h"

const char* const PrinterStateName[3] = {"disconnect", "ready", "working"};
