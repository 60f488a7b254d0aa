// What the download tests share: source files, a progress recorder for the
// callback, an open printer on the test printer and waiting for a
// transfer's final status.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libmvk/util/Files.h"
#include "plugins/quillon/printer/DownloadOperations.h"
#include "plugins/quillon/printer/LibraryTempFiles.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "tests/plugins/quillon/printer/PrinterTestSupport.h"

namespace downloadtest {

namespace testprinter = quillon::testprinter;

// Bytes that differ from packet to packet and frame to frame (no zero runs
// that a lost slice could hide in).
inline std::string patternBytes(std::size_t size, unsigned seed = 7)
{
    std::string bytes(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(x >> 16);
    }
    return bytes;
}

// A directory of its own for each test, beside the test program, with a
// short path (the YMODEM header carries the whole path).
inline std::string scratchDirectory()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto last = [](std::string text) { return text.substr(text.rfind('/') + 1); };
    const std::string dir = "dl/" + last(info->test_suite_name()) + "." + last(info->name());
    ::CreateDirectoryA("dl", nullptr);
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

inline std::string writeSource(const std::string& path, const std::string& bytes)
{
    mylib::WriteWholeFile(path, bytes);
    return path;
}

// Records every callback: its percentage and the thread it ran on.
struct ProgressRecord {
    std::mutex lock;
    std::vector<int> values;
    std::vector<DWORD> threads;

    static void __cdecl callback(int progress, void* context)
    {
        auto* self = static_cast<ProgressRecord*>(context);
        std::lock_guard<std::mutex> hold(self->lock);
        self->values.push_back(progress);
        self->threads.push_back(::GetCurrentThreadId());
    }
    std::vector<int> snapshot()
    {
        std::lock_guard<std::mutex> hold(lock);
        return values;
    }
};

// Rises strictly, ends with 100, every call on thread.
inline ::testing::AssertionResult risesTo100On(ProgressRecord& record, DWORD thread)
{
    std::lock_guard<std::mutex> hold(record.lock);
    if (record.values.empty() || record.values.back() != 100)
        return ::testing::AssertionFailure() << "the last callback is not 100";
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        if (i > 0 && record.values[i] <= record.values[i - 1])
            return ::testing::AssertionFailure() << "callback " << i << " does not rise";
        if (record.threads[i] != thread)
            return ::testing::AssertionFailure() << "callback " << i << " on another thread";
    }
    return ::testing::AssertionSuccess();
}

inline int openNet(const testprinter::TestPrinter& device, std::string& id)
{
    return QZPrinterOpen("t", id, "ANY", "", "NET", "", "", "", "", "", "", "127.0.0.1",
                         std::to_string(device.tcpPort()));
}

struct Progress {
    int result = -1;
    int progress = -1;
    int status = -1;
};

inline Progress getProcess(const std::string& id)
{
    Progress p;
    p.result = QZGetProcess("t", id, &p.progress, &p.status);
    return p;
}

// Whether the printer can be taken exclusively: no transfer holds it.
inline bool released(const std::string& id)
{
    PrinterBase* taken = printerRegistry().takeExclusive(id);
    if (taken == nullptr || taken == PrinterRegistry::Busy)
        return false;
    taken->unlock();
    return true;
}

// Waits until the download thread has released the printer (or the time is
// up), then reads the download's state.
inline Progress waitForFinal(const std::string& id, int timeoutMs = 150000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!released(id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return getProcess(id);
}

inline bool waitForRelease(const std::string& id, int timeoutMs = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (released(id))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A download request with the settings most tests leave alone.
inline int download(const std::string& id, const std::string& type, const std::string& method,
                    const std::string& path, bool sync, ProgressRecord* record = nullptr,
                    const std::string& packagesize = "", int checkspace = 0,
                    const std::string& desc = "")
{
    return QZFileDownLoad("t", id, type, method, path, desc, packagesize, checkspace, 0.0, 0, 0,
                          false, 0, 0,
                          record != nullptr ? reinterpret_cast<void*>(&ProgressRecord::callback)
                                            : nullptr,
                          record, sync, "");
}

}  // namespace downloadtest
