/*
 * Keeps a map from id text to printer pointer behind one recursive lock, and every public method
 * holds that lock for its whole run. add reuses an id that idOf finds and otherwise builds one
 * from the printer's description and a new UUID text, storing it both as the map key and on the
 * printer through setId. The take operations look up an id and call a member-function try-lock on
 * the printer, returning the printer, Busy or null. clear deletes printers while walking a copy,
 * because a printer's close removes its own entry.
 */
#include "plugins/quillon/printer/PrinterRegistry.h"

#include <cstdint>

#include "libmvk/error/ScopedLock.h"
#include "libmvk/util/Uuid.h"

// Every bit of the address is set, so it compares unequal to null; callers only compare a take's
// result against it and never dereference it.
PrinterBase* const PrinterRegistry::Busy =
    reinterpret_cast<PrinterBase*>(~static_cast<std::uintptr_t>(0));

PrinterRegistry::~PrinterRegistry()
{
    // Deletes every printer still entered, so the registry must not be destroyed while a caller
    // still holds one of its printers.
    clear();
}

std::string PrinterRegistry::add(PrinterBase* printer)
{
    mylib::ScopedLock hold(lock_);
    // idOf takes lock_ again on this thread, which works only because the lock is recursive.
    // Adding the same pointer twice returns its existing id and makes no second entry.
    std::string id = idOf(printer);
    if (!id.empty())
        return id;
    // For a description "M,D" the id is "M,D," followed by the UUID text, so two adds of different
    // printers with equal descriptions still get distinct keys.
    id = printer->getDescription() + "," + mylib::NewUuidString();
    printers_[id] = printer;
    printer->setId(id);
    return id;
}

std::string PrinterRegistry::idOf(const PrinterBase* printer)
{
    mylib::ScopedLock hold(lock_);
    // A linear scan by pointer value, so the cost grows with the number of open printers.
    for (const auto& entry : printers_) {
        if (entry.second == printer)
            return entry.first;
    }
    return std::string();
}

std::string PrinterRegistry::findOpen(const std::string& model, const std::string& desc)
{
    mylib::ScopedLock hold(lock_);
    for (const auto& entry : printers_) {
        // A printer whose closing() is true is skipped, so an open in progress never gets back the
        // id of a printer being torn down.
        if (entry.second->closing())
            continue;
        // Both model and desc must match exactly; the first match in key order wins.
        const PrinterInfo info = entry.second->getInfo();
        if (info.model == model && info.desc == desc)
            return entry.second->getId();
    }
    return std::string();
}

// The registry lock covers only the lookup and the try, never the operation that follows; the
// printer's own use lock is what keeps it held afterwards.
PrinterBase* PrinterRegistry::take(const std::string& id, bool (ExclusiveBase::*tryTake)())
{
    mylib::ScopedLock hold(lock_);
    const auto found = printers_.find(id);
    if (found == printers_.end())
        return nullptr;
    // On success the printer is returned still locked, and the caller must release it with the
    // unlock that matches the try (unlock after tryLock, unlockShared after tryLockShared).
    return (found->second->*tryTake)() ? found->second : Busy;
}

PrinterBase* PrinterRegistry::takeExclusive(const std::string& id)
{
    return take(id, &ExclusiveBase::tryLock);
}

PrinterBase* PrinterRegistry::takeShared(const std::string& id)
{
    return take(id, &ExclusiveBase::tryLockShared);
}

std::vector<PrinterInfo> PrinterRegistry::list()
{
    mylib::ScopedLock hold(lock_);
    std::vector<PrinterInfo> infos;
    // Reserving once avoids regrowth; the snapshots come out in map key order.
    infos.reserve(printers_.size());
    for (const auto& entry : printers_)
        infos.push_back(entry.second->getInfo());
    return infos;
}

void PrinterRegistry::assignId(PrinterBase* printer, const std::string& id)
{
    mylib::ScopedLock hold(lock_);
    // Drops the printer's old key, if it had one; a printer not yet entered is simply inserted.
    for (auto it = printers_.begin(); it != printers_.end(); ++it) {
        if (it->second == printer) {
            printers_.erase(it);
            break;
        }
    }
    // An entry already stored under id is replaced by this printer.
    printers_[id] = printer;
    printer->setId(id);
}

bool PrinterRegistry::removeById(const std::string& id)
{
    mylib::ScopedLock hold(lock_);
    const auto found = printers_.find(id);
    if (found == printers_.end())
        return false;
    // The printer's id is emptied before the entry goes, so it no longer names a key; the printer
    // itself is not deleted here.
    found->second->setId(std::string());
    printers_.erase(found);
    return true;
}

void PrinterRegistry::clear()
{
    mylib::ScopedLock hold(lock_);
    // A printer's close removes its own entry from the live map, so the
    // loop runs over a copy.
    const auto copy = printers_;
    for (const auto& entry : copy) {
        try {
            // Deleting runs the printer's close, which takes lock_ again to erase its entry from
            // printers_; the recursive lock and the copy make both steps possible here.
            delete entry.second;
        } catch (...) {
            // One printer that cannot be torn down must not keep the others.
        }
    }
    // Empties whatever entries are left, including those of printers whose delete threw before
    // removing them.
    printers_.clear();
}
