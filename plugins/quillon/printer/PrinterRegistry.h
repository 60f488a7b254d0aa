// The library's one table of open printers, keyed by printer id.
//
// A printer id is model + "," + desc + "," + a new UUID text; callers treat
// it as opaque (the desc may itself hold commas). The registry owns every
// printer entered until its close removes it (the closer then deletes it) or
// until the library is unloaded, when clear() deletes what is left.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "libmvk/error/RecursiveLock.h"
#include "plugins/quillon/printer/PrinterBase.h"

class PrinterRegistry {
public:
    PrinterRegistry() = default;
    ~PrinterRegistry();  // clear()
    PrinterRegistry(const PrinterRegistry&) = delete;
    PrinterRegistry& operator=(const PrinterRegistry&) = delete;

    // Returned by the take operations for a printer that is in use; distinct
    // from every printer and from null.
    static PrinterBase* const Busy;

    // The printer's existing id, or a new one under which it is entered.
    std::string add(PrinterBase* printer);
    // The key under which this object is stored, or "".
    std::string idOf(const PrinterBase* printer);
    // The id of the first printer (in id order) with exactly this model and
    // desc that is not being closed, or "".
    std::string findOpen(const std::string& model, const std::string& desc);
    // The printer after a successful try of its use lock, Busy when the try
    // failed, null when no printer has this id. Never waits for a printer.
    PrinterBase* takeExclusive(const std::string& id);
    PrinterBase* takeShared(const std::string& id);
    // One snapshot per printer, in the byte order of the ids.
    std::vector<PrinterInfo> list();
    // Stores the printer under id instead of its old key.
    void assignId(PrinterBase* printer, const std::string& id);
    // Found: empties the printer's id and drops the entry.
    bool removeById(const std::string& id);
    // Deletes every printer (each closes its port first).
    void clear();

    // Holds the registry for a sequence of operations (the open's duplicate
    // test and entry). Recursive.
    void lock() { lock_.lock(); }
    void unlock() { lock_.unlock(); }

private:
    PrinterBase* take(const std::string& id, bool (ExclusiveBase::*tryTake)());

    std::map<std::string, PrinterBase*> printers_;
    mylib::RecursiveLock lock_;
};

// The registry of the loaded library.
PrinterRegistry& printerRegistry();
