// The library's static objects that log, in the order they must be built:
// the log manager first, so that it is destroyed last and the printers the
// registry closes at unload can still log.
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/PrinterRegistry.h"

myLogManager theLogManager(true);

namespace {

PrinterRegistry theRegistry;

}  // namespace

PrinterRegistry& printerRegistry()
{
    return theRegistry;
}
