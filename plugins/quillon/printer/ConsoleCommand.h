// Commands a person types into the host's console: "help"/"h",
// "version"/"v", "show printers"/"sps", "show interfaces"/"sis" (the
// names that the plug-in hands down, see setConsoleInterfaces). The whole text must match exactly;
// anything else writes nothing. The answer goes to standard output under the
// console lock, so logged lines cannot interleave with it. Returns 0.
#pragma once

#include <string>
#include <vector>

int ConsoleCommand(std::string command);

// The names "show interfaces" lists, one per line in this order (none until
// set). The plug-in hands down its method names when the library is loaded,
// so that this layer needs nothing of the plug-in's.
void setConsoleInterfaces(std::vector<std::string> names);
