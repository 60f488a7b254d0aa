// What the printer tests share: the library's log as it is echoed on
// standard output, and an in-process test printer on loopback TCP.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "plugins/quillon/tools/test_printer/TestPrinter.h"
#include "tests/support/StdoutCapture.h"

namespace printertest {

namespace testprinter = quillon::testprinter;

// Starts the library (logging with its echo on standard output, captured
// here) for the lifetime of the object.
class LibraryLog {
public:
    LibraryLog() { Init(0); }
    ~LibraryLog()
    {
        DeInit();
        // GoogleTest reports failures on standard output, which went into
        // the capture: show them (and the log around them) on stderr.
        if (::testing::Test::HasFailure()) {
            capture_.Restore();
            std::fprintf(stderr, "%s\n", read().c_str());
        }
    }
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;

    // Everything logged so far. Lines are written by the log writer thread:
    // a marker line logged last and waited for makes sure the earlier ones
    // are there.
    std::string settle()
    {
        const std::string marker = "test marker " + std::to_string(++markers_);
        LogInfo(marker);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string text = read();
        while (text.find(marker) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            text = read();
        }
        return text;
    }

    // How often text occurs in the log so far.
    int count(const std::string& text)
    {
        const std::string log = settle();
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

private:
    std::string read() const
    {
        std::ifstream in(capture_.Path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    logtest::StdoutCapture capture_;
    int markers_ = 0;
};

// A started test printer on an ephemeral loopback TCP port.
inline testprinter::Config tcpPrinterConfig()
{
    testprinter::Config config;
    config.tcpPort = 0;
    return config;
}

inline std::string netDesc(const testprinter::TestPrinter& printer)
{
    return "NET,127.0.0.1," + std::to_string(printer.tcpPort());
}

// Milliseconds a call took.
template <typename F>
long long elapsedMs(F&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

}  // namespace printertest
