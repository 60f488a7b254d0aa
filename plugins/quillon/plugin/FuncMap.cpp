/*
 * Builds the method table that the plug-in entry looks up by exact "funcname", and hands the
 * console the table's method names while the library is being loaded. The table is defined above
 * the lambda in the same file, so it is built before the lambda reads it. The lambda runs once,
 * and its bool exists only to make that call happen.
 */
#include "plugins/quillon/plugin/FuncMap.h"

#include <vector>

#include "plugins/quillon/plugin/Handlers.h"
#include "plugins/quillon/printer/ConsoleCommand.h"

// A request whose "funcname" is not a key here gets 604 from the entry, and its reply is left as
// it was.
const std::map<std::string, FuncHandler> funcMap = {
    {"init", onInit},
    {"deinit", onDeInit},
    {"command", onCommand},
    {"GetVersion", onGetVersion},
    {"PrinterOpen", onPrinterOpen},
    {"PrinterClose", onPrinterClose},
    {"WriteData", onWriteData},
    {"ReadDataFull", onReadDataFull},
    {"ReadDataExist", onReadDataExist},
    {"ReadDataEOF", onReadDataEOF},
    {"WriteAndReadDataExist", onWriteAndReadDataExist},
    {"WriteAndReadDataEOF", onWriteAndReadDataEOF},
    {"FileDownLoad", onFileDownLoad},
    {"GetProcess", onGetProcess},
    {"FileDownLoadCancle", onFileDownLoadCancle},
    {"SetDelayTime", onSetDelayTime},
    {"GetPrinterList", onGetPrinterList},
    {"GetUseablePrinterList", onGetUseablePrinterList},
};

namespace {

// "show interfaces" lists the method names in the table's (byte) order.
[[maybe_unused]] const bool interfacesHandedDown = [] {
    std::vector<std::string> names;
    for (const auto& method : funcMap)
        names.push_back(method.first);
    setConsoleInterfaces(std::move(names));
    return true;
}();

}  // namespace
