#pragma once

#include <string>

// The commands of the service program's command line:
//   -v, -version     print the version
//   -i, -install     (re)install the service and start it
//   -uni, -uninstall stop and remove the service
//   -start, -stop, -restart
//   -istart          install when not installed, then start
// Only whole arguments match, case-sensitively; the first command of that
// order that is present wins.

// True when an argument equals shortForm or longForm (an empty form never
// matches).
bool HasCommandLineOption(const std::string& shortForm, const std::string& longForm);

// Runs the first command present. False when none is present, or when
// -start, -stop or -restart failed; then main goes on to become the
// service process.
bool HandleServiceCommand();

// Registers the service when it is not installed, then starts it.
bool InstallAndStartService(const std::string& name);
