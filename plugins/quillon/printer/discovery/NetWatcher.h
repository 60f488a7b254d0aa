// Network printer discovery by UDP broadcast.
//
// Receipt printers answer the text getval "printer_message" on UDP port
// 3289; label printers answer the getval command line of "printer_message"
// (followed by the asker's address) broadcast from and to UDP port 6000.
// Each answer is one datagram of CR LF ended lines describing one printer.
// For every answer whose status is "ready", whose address is a plain IPv4
// address and whose printer is not working in this library, a short TCP
// connection reads the printer's network settings. The result is the list of
// discovered printers until the next scan.
//
// Everything runs on the calling thread: a scan blocks for its time-out plus
// one settings connection per ready printer. The library has one watcher
// (netWatcher()); it owns Windows Sockets from load to unload.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "libmvk/error/RecursiveLock.h"
#include "libmvk/thread/ThreadPool.h"
#include "plugins/quillon/printer/PrinterBase.h"
#include "plugins/quillon/printer/discovery/NetPrinterInfo.h"

// The pool's workers are never started: the watcher has no thread.
class NetWatcher : public mylib::ThreadPool {
public:
    // Starts Windows Sockets 2.2; a failure is logged and nothing else.
    NetWatcher();
    // Stop, then Windows Sockets clean-up.
    ~NetWatcher() override;

    // Mark the watcher started or stopped and log it. No scan runs in the
    // background either way; the scans do not look at the mark.
    void Start();
    void Stop();

    // Each scan broadcasts its query, collects answers for timeoutMs in total,
    // reads the ready printers' settings and then replaces the stored list
    // (also with an empty one). A time-out of 0 or less still broadcasts but
    // waits for nothing.
    void scanPos(std::int64_t timeoutMs);
    // The scan's own broadcast (which holds "printer_message") and any other
    // datagram holding that text are not listed.
    void scanLabel(std::int64_t timeoutMs);
    // Reserved for SNMP discovery; does nothing.
    void scanSnmp(std::int64_t timeoutMs);

    // A copy of the list of the last scan.
    std::deque<NetPrinterInfo> getPrinterList();

    // A broadcast-capable IPv4 UDP socket with 8 KB buffers and 10 ms
    // send and receive time-outs, bound to port when it is 0 or more. The
    // invalid socket when none can be opened; a failed bind or option is
    // logged and the socket still returned.
    SOCKET createUDP(int port);
    void closeUDP(SOCKET socket);
    // Broadcasts the bytes to 255.255.255.255:port.
    void sendUDP(SOCKET socket, int port, const std::string& bytes);
    // Every datagram that arrives until timeoutMs has run out in total, each
    // cut to 2048 bytes; stops early on a wait error or when nothing more came
    // within the time left. With port below 0 the sender is not asked for.
    // A datagram longer than 2048 bytes or an empty one is dropped and
    // reception goes on.
    std::vector<std::string> recvUDP(SOCKET socket, std::int16_t port, std::int64_t timeoutMs);

    // The first IPv4 address of the host name, dotted, or "".
    std::string getHostIP();

    // Whether a printer open in this library is this discovered printer and
    // is working: a network printer whose address (second piece of its
    // desc) equals the entry's ip, or a USB printer with the entry's serial.
    // The first matching printer decides. Printers on other connections
    // (serial, parallel) cannot be the discovered one and are passed over.
    static bool isPrinterInUse(const NetPrinterInfo& entry, const std::vector<PrinterInfo>& open);

private:
    std::vector<NetPrinterInfo> parseReplies(const std::vector<std::string>& replies);
    void readSettings(std::vector<NetPrinterInfo>& found);
    void store(const std::vector<NetPrinterInfo>& found);

    bool stopped_ = false;
    bool socketsStarted_ = false;
    mylib::RecursiveLock lock_;
    std::deque<NetPrinterInfo> printers_;
};

// The watcher of the loaded library.
NetWatcher& netWatcher();
