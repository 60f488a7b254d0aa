#pragma once

#include <string>
#include <vector>

namespace mylib {
class Launcher;
}

// The process-wide settings and state of the service program.

// "1.0.0.5": printed by -v and logged at start.
extern const char* const ProgramVersion;

// The service's name ("r84tSrv") and display name (empty), set by main
// before any service operation.
extern std::string ServiceName;
extern std::string ServiceDisplayName;

// Every command-line argument in order, the program path included.
extern std::vector<std::string> SavedArguments;
extern bool ArgumentsSaved;

// The launcher while the dispatcher runs; null otherwise.
extern mylib::Launcher* TheLauncher;
