#pragma once

#include <string>

// Where crash files go: the user's roaming application-data folder, read once
// at program load, + "\" + the program's name + "\crash".
std::string GetAppDataPath();
// The executable's file name without extension, found at program load.
std::string GetProgramName();
std::string GetCrashDirectory();
