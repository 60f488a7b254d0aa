// The library's static objects that log, in the order they must be built:
// the log manager first, so that it is destroyed last and the printers the
// registry closes at unload can still log. The network watcher logs from its
// constructor and destructor and comes after it too.
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/discovery/NetWatcher.h"

myLogManager theLogManager(true);

namespace {

PrinterRegistry theRegistry;
NetWatcher theNetWatcher;

}  // namespace

PrinterRegistry& printerRegistry()
{
    return theRegistry;
}

NetWatcher& netWatcher()
{
    return theNetWatcher;
}
