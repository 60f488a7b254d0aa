#pragma once

#include <windows.h>

#include <string>

// The service by name, through the local service control manager. Each
// function logs what it does and what fails (with the system's error text)
// and never throws.
namespace mylib {

// True when the service could be opened and its status queried into status.
bool getServiceStatus(const std::string& name, SERVICE_STATUS* status);

// Creates the service: own process, automatic start, LocalSystem, the
// running executable's full path (in quotes, so that a blank in it cannot
// make the manager run another program) as its command. True when created.
bool RegisterService(const std::string& name);

// Marks the service for deletion. True when marked.
bool UnRegisterService(const std::string& name);

// A stopped service is asked to start, again at each poll while it still
// reports stopped, for up to ten polls 500 ms apart, until it runs. False
// when the service cannot be opened or queried or is not stopped; true
// otherwise, also when it never reached running. wait is true for every
// caller.
bool StartService_(const std::string& name, bool wait);

// A running service is sent the stop control, again at each poll while it
// still reports running, for up to ten polls 500 ms apart, until it reports
// stopped; pending states are only waited out. False when the service
// cannot be opened or queried; true otherwise. wait is true for every
// caller.
bool StopService(const std::string& name, bool wait);

}  // namespace mylib
