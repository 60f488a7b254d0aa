/*
 * Leases a slot of the shared port pool by exclusively opening a numbered lock file in the temp
 * directory; the held handle keeps other processes off that slot until the lease is destroyed.
 */
#include "port_lease.h"

// Must match line_ports.sh.
constexpr int kPairs = 8;
constexpr int kFirstCom = 21;
constexpr int kFirstLpt = 5;
constexpr int kLpts = 5;
constexpr DWORD kLeaseWaitMs = 120000;

PortLease PortLease::serial_pair() {
    // Slot i gives two adjacent COM numbers: slot 0 is COM21 and COM22, slot 7 is COM35 and COM36.
    return take("serial", kPairs, [](int i) { return "COM" + std::to_string(kFirstCom + 2 * i); },
                [](int i) { return "COM" + std::to_string(kFirstCom + 2 * i + 1); });
}

PortLease PortLease::parallel_port() {
    return take("parallel", kLpts, [](int i) { return "LPT" + std::to_string(kFirstLpt + i); },
                [](int) { return std::string(); });
}

PortLease PortLease::take(const char* kind, int count, std::string (*first)(int), std::string (*second)(int)) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    PortLease lease;
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap; after two
    // minutes the lease comes back without a handle, so ok() is false.
    while (GetTickCount() - start < kLeaseWaitMs) {
        for (int i = 0; i < count; ++i) {
            const std::string lock = std::string(temp) + "quillon-" + kind + "-lease-" + std::to_string(i);
            // Share mode 0 makes this open fail while another process holds the same file, which
            // moves the search on to the next slot.
            const HANDLE h = CreateFileA(lock.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                lease.lock_ = h;
                lease.first_ = first(i);
                lease.second_ = second(i);
                return lease;
            }
        }
        Sleep(50);
    }
    return lease;
}

PortLease::PortLease(PortLease&& other) noexcept
    : lock_(other.lock_), first_(std::move(other.first_)), second_(std::move(other.second_)) {
    other.lock_ = INVALID_HANDLE_VALUE;
}

PortLease::~PortLease() {
    if (lock_ != INVALID_HANDLE_VALUE) CloseHandle(lock_);
}
