#pragma once

// Before either role of the program: the program's "/tmp" directory,
// logging to "r84tSrv..." files (no console echo), the saved arguments,
// the error handlers, the crash directory, the crash handling and the
// error mode that fails critical errors without a dialog. Always true.
bool InitApplication(int argc, char* argv[]);
