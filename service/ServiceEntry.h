#pragma once

#include <windows.h>

// The entry the service control dispatcher calls: reports START_PENDING,
// starts the launcher (the work object initialises here), reports RUNNING.
void WINAPI ServiceMain(DWORD argc, LPSTR* argv);

// The control handler. Stop and shutdown report STOPPED once the launcher
// has stopped everything; other controls re-report the current state. It
// returns at once: the stopping runs on a thread of its own (reporting
// STOP_PENDING meanwhile), as a handler that blocks wedges the service
// control manager.
void WINAPI ServiceCtrlHandler(DWORD control);
