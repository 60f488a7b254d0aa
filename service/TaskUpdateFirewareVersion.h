#pragma once

#include "libmvk/thread/TaskBase.h"
#include "service/PrinterItem.h"

// Brings one attached printer of the maker's product up to the update
// version: when its print queue is idle, opens it, asks its firmware version
// and, when that is below 3, downloads the file "FirmwareVersion" names
// (synchronously, so a service stop waits for it). Every outcome is a log
// line; nothing is retried.
class TaskUpdateFirewareVersion final : public TaskBase {
public:
    explicit TaskUpdateFirewareVersion(const USBPrinterInfo& printer);

    void Run() override;
    void Stop() override;

private:
    // After a successful open: the version query and, when due, the update.
    void UpdateOpenPrinter();

    PrinterItem item_;
};
