/*
 * Answers console commands by exact text match. The printer list comes from the registry's list.
 * Interface names live in a single function-local object behind its own mutex:
 * setConsoleInterfaces replaces the list, and ConsoleCommand prints a copy of it.
 */
#include "plugins/quillon/printer/ConsoleCommand.h"

#include <iostream>
#include <mutex>

#include "libmvk/log/ConsoleLock.h"
#include "libmvk/text/FormatString.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/PrinterState.h"

namespace {

const char kHelp[] =
    "show printers / sps\t: Displaying printers that have completed the connection.\r\n"
    "show interfaces / sis\t: Displays all supported interfaces.\r\n"
    "version / v\t\t\t: Show Plugin Version.\r\n";

std::string printerLines()
{
    std::string text;
    // One line for each printer the registry lists, in its order, with the state's name looked up
    // by the state value.
    for (const PrinterInfo& info : printerRegistry().list()) {
        text += FormatString("printerid(%s)\t\tname(%s)\tdesc(%s)\tstate(%s) \r\n", info.id,
                             info.model, info.desc, PrinterStateName[info.state]);
    }
    return text;
}

// Set from static initialisers of other files, hence made on first use.
struct Interfaces {
    std::mutex lock;
    std::vector<std::string> names;
};

Interfaces& interfaces()
{
    static Interfaces handedDown;
    return handedDown;
}

std::vector<std::string> interfaceNames()
{
    Interfaces& known = interfaces();
    std::lock_guard<std::mutex> hold(known.lock);
    // Returns a copy, so the names are printed after the mutex is released and a concurrent
    // setConsoleInterfaces is not kept waiting on console output.
    return known.names;
}

}  // namespace

void setConsoleInterfaces(std::vector<std::string> names)
{
    Interfaces& known = interfaces();
    std::lock_guard<std::mutex> hold(known.lock);
    known.names = std::move(names);
}

int ConsoleCommand(std::string command)
{
    // Taken before the registry and the interface names are read, so their locks are taken while
    // the console lock is already held.
    mylib::ConsoleGuard console;
    if (command == "help" || command == "h") {
        std::cout << kHelp << std::endl;
    } else if (command == "version" || command == "v") {
        std::cout << "Dll Version:" << kLibraryVersion << std::endl;
    } else if (command == "show printers" || command == "sps") {
        std::cout << printerLines() << std::endl;
    } else if (command == "show interfaces" || command == "sis") {
        for (const std::string& name : interfaceNames())
            std::cout << name << std::endl;
    }
    return 0;
}
