/*
 * Counts the jobs queued on the printer whose port matches a USB identifier. The printers come
 * from the spooler, or from a replacement source set with SetPrintQueueSource. The source is
 * copied under the mutex, so a replacement made at the same time does not change a lookup already
 * running. The enumeration itself runs without the lock.
 */
#include "service/PrintQueue.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <winspool.h>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/ErrorText.h"

namespace {

std::mutex sourceMutex;
PrintQueueSource replacedSource;

bool EnumerateSpooler(std::vector<PrintQueueInfo>& queues)
{
    DWORD needed = 0;
    DWORD count = 0;
    // With no buffer, this first call only reports the size it needs in needed.
    EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 2, nullptr, 0, &needed, &count);
    // At least one byte, so data() points to real storage even when no printers are listed.
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 2, buffer.data(), needed, &needed, &count))
        return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        queues.push_back({info[i].pPortName ? info[i].pPortName : "", static_cast<int>(info[i].cJobs)});
    return true;
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

void SetPrintQueueSource(PrintQueueSource source)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    replacedSource = std::move(source);
}

int GetJobsNumFromUsbNum(std::string usbnum)
{
    usbnum = Upper(usbnum);
    // Cleared so that a replacement source failing without setting an error does not log the text
    // of some earlier error.
    SetLastError(0);
    PrintQueueSource source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex);
        source = replacedSource;
    }
    std::vector<PrintQueueInfo> queues;
    if (!(source ? source(queues) : EnumerateSpooler(queues))) {
        LogError("GetJobsNumFromUsbNum failed(%s)", mylib::GetLastErrorText());
        return -1;
    }
    for (const PrintQueueInfo& queue : queues) {
        // An empty port name occurs in every text; it names no port.
        const std::string port = Upper(queue.portName);
        if (!port.empty() && usbnum.find(port) != std::string::npos)
            return queue.jobs;
    }
    return -1;
}
