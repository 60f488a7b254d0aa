#pragma once

#include <functional>
#include <string>
#include <vector>

// One local print queue as the spooler lists it.
struct PrintQueueInfo {
    std::string portName;
    int jobs = 0;
};

// The spooler's local printers in enumeration order; false when the
// enumeration fails.
using PrintQueueSource = std::function<bool(std::vector<PrintQueueInfo>&)>;

// The number of jobs queued on the first local printer whose port name
// occurs in usbnum (case-insensitive); -1 when none matches or the
// enumeration fails (logged).
int GetJobsNumFromUsbNum(std::string usbnum);

// Tests replace the spooler (machines under test have no printer queues);
// an empty function restores it.
void SetPrintQueueSource(PrintQueueSource source);
