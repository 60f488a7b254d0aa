// Commands a person types into the host's console: "help"/"h",
// "version"/"v", "show printers"/"sps", "show interfaces"/"sis" (the
// plug-in's method names). The whole text must match exactly;
// anything else writes nothing. The answer goes to standard output under the
// console lock, so logged lines cannot interleave with it. Returns 0.
#pragma once

#include <string>

int ConsoleCommand(std::string command);
