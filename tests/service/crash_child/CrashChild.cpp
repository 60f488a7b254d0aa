// Sets the service program's start-up up (logging, error handlers, crash
// directory, crash handling) and then faults with an access violation that
// nothing catches. Its program name, CrashChild, names its crash directory
// and minidumps.
#include <windows.h>

#include <thread>

#include "service/Application.h"

int main(int argc, char* argv[])
{
    InitApplication(argc, argv);
    // A second thread, so that the report shows more than the crashed one.
    std::thread idle([] { Sleep(INFINITE); });
    idle.detach();
    Sleep(100);
    volatile int* nowhere = nullptr;
    *nowhere = 42;
    return 0;
}
