/*
 * Process-wide values; the names, arguments and launcher stay empty until startup fills them.
 */
#include "service/ProgramState.h"

const char* const ProgramVersion = "1.0.0.5";

std::string ServiceName;
std::string ServiceDisplayName;

std::vector<std::string> SavedArguments;
bool ArgumentsSaved = false;

mylib::Launcher* TheLauncher = nullptr;
