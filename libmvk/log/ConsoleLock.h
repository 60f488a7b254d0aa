#pragma once

// Serialises writes to standard output: the log writer's echo, the console
// commands and, when the library runs inside a host, the host's own output.
//
// Two locks are involved. The registry lock (the library's own) is held for
// as long as any thread holds the console, so all console output inside this
// deliverable is serialised by it and the current console lock cannot be
// exchanged between a LockConsole and its UnlockConsole. The current console
// lock is the library's default lock, or the host's lock once SetConsoleLock
// handed it over; it adds the exclusion against the host. Lock order:
// registry lock, then current console lock. Both are recursive, so guards
// nest.
//
// A host thread must not hold its own console lock while it calls into the
// library: the log writer may be waiting for it while holding the registry
// lock.

namespace mylib {

// Builds the library's two locks on first use and sets the pointers that are
// still null: the registry lock, and the default lock as current console
// lock. So a later call keeps a host lock current. Before the first call,
// the functions below do nothing.
void InitConsoleLocks();

// Makes lock, the address of a mylib::RecursiveLock of the same build and
// run time, the current console lock; waits while another thread holds the
// console. A null address leaves only the registry lock. The lock stays the
// caller's: it is never copied or destroyed here.
void SetConsoleLock(void* lock);

// Takes the registry lock, then the current console lock; both stay held.
void LockConsole();

// Releases what the matching LockConsole took.
void UnlockConsole();

// Holds the console for the lifetime of a scope.
class ConsoleGuard {
public:
    ConsoleGuard() { LockConsole(); }
    ~ConsoleGuard() { UnlockConsole(); }
    ConsoleGuard(const ConsoleGuard&) = delete;
    ConsoleGuard& operator=(const ConsoleGuard&) = delete;
};

}  // namespace mylib
