// "GetPrinterList" (attached USB printers and network discovery) and
// "GetUseablePrinterList" (the printers open in this library).
#include <deque>
#include <vector>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/StringOperations.h"
#include "plugins/quillon/deviceio/usb/usb_printer_list.h"
#include "plugins/quillon/plugin/Handlers.h"
#include "plugins/quillon/plugin/RequestPattern.h"
#include "plugins/quillon/plugin/ValueConversions.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/PrinterState.h"
#include "plugins/quillon/printer/discovery/NetWatcher.h"

using namespace plugin;

namespace {

// Reported as the port of every item, USB ones included. The network desc text embeds it too.
constexpr int kPrinterPort = 9100;
// Size of the zero-filled buffer for the USB list text; the text read back ends at its first zero
// byte.
constexpr int kUsbListSize = 4096;

// fields holds at least three entries, because addUsbPrinters keeps no shorter entry. They are
// desc, sn and name in that order, and any later fields are ignored. Members a USB entry has no
// data for get a single blank rather than an empty text.
void addUsbItem(value& item, const std::vector<std::string>& fields)
{
    item["type"] = "usb";
    item["desc"] = fields[0];
    item["sn"] = fields[1];
    item["name"] = fields[2];
    item["ip"] = " ";
    item["port"] = static_cast<_i4>(kPrinterPort);
    for (const char* unknown : {"status", "mac", "fw", "dpi", "mask", "gateway", "dhcp"})
        item[unknown] = " ";
}

// desc is built from the ip, for example the ip text X gives "NET,X,9100". Every other member is
// copied straight from the discovered record.
void addNetItem(value& item, const NetPrinterInfo& printer)
{
    item["type"] = "net";
    item["desc"] = FormatString("NET,%s,%d", printer.ip, kPrinterPort);
    item["sn"] = printer.sn;
    item["name"] = printer.name;
    item["ip"] = printer.ip;
    item["port"] = static_cast<_i4>(kPrinterPort);
    item["status"] = printer.status;
    item["mac"] = printer.mac;
    item["fw"] = printer.fw;
    item["dpi"] = printer.dpi;
    item["mask"] = printer.mask;
    item["gateway"] = printer.gateway;
    item["dhcp"] = printer.dhcp;
}

// One item of the list: the fields of a USB list entry, or a discovered
// network printer.
struct ListItem {
    // Non-empty only for a USB entry. onGetPrinterList picks the USB form by this test, so a USB
    // item always has three or more fields.
    std::vector<std::string> usbFields;
    NetPrinterInfo net;
};

// Splits the list text into entries on "|" and each entry into fields on ";". An entry with fewer
// than three fields is skipped, so "a;b;c|d;e" gives one item with fields a, b and c.
void addUsbPrinters(std::vector<ListItem>& items)
{
    std::vector<char> buffer(kUsbListSize, '\0');
    getUSBPrinterList(buffer.data(), kUsbListSize);
    const std::string text(buffer.data());
    for (const std::string& entry : mylib::SplitString(text, "|", true)) {
        std::vector<std::string> fields = mylib::SplitString(entry, ";", true);
        if (fields.size() >= 3)
            items.push_back({std::move(fields), {}});
    }
}

// A piece that names no known scan, such as plain "net", starts no scan but still appends the
// watcher's current list. Each net piece appends that whole list.
void addNetPrinters(std::vector<ListItem>& items, const std::string& piece, std::int64_t timeoutMs)
{
    NetWatcher& watcher = netWatcher();
    if (piece == "net(pos)")
        watcher.scanPos(timeoutMs);
    else if (piece == "net(label)")
        watcher.scanLabel(timeoutMs);
    else if (piece == "net(snmp)")
        watcher.scanSnmp(timeoutMs);
    for (const NetPrinterInfo& printer : watcher.getPrinterList())
        items.push_back({{}, printer});
}

// Reads back the built reply rather than the items. It returns early when nothing was listed,
// because reading "custom" by name would otherwise append it.
void logItems(value& reply)
{
    if (!reply.has("custom") || !reply["custom"].has("printerlist"))
        return;
    value& list = reply["custom"]["printerlist"];
    for (int i = 0; i < list.size(); ++i) {
        value& item = list[i];
        LogInfo("type(%s), desc(%s), sn(%s), name(%s), ip(%s), port(%d), status(%s), mac(%s), "
                "fw(%s), dpi(%s), mask(%s), gateway(%s), dhcp(%s)",
                textOf(item["type"]), textOf(item["desc"]), textOf(item["sn"]),
                textOf(item["name"]), textOf(item["ip"]), intOf(item["port"]),
                textOf(item["status"]), textOf(item["mac"]), textOf(item["fw"]),
                textOf(item["dpi"]), textOf(item["mask"]), textOf(item["gateway"]),
                textOf(item["dhcp"]));
    }
}

}  // namespace

int onGetPrinterList(value request, value* response)
{
    RequestIds ids;
    if (!checkPrimary(request, response, ids))
        return ERROR_PARAM;
    if (!checkParams(request, response, ids, {"type", "timeout"}))
        return ERROR_PARAM;

    const std::string type = textOf(paramOf(request, "type"));
    const int timeout = intOf(paramOf(request, "timeout"));
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), type(%s), timeout/ms(%d)",
            ids.printerId, ids.funcName, ids.taskId, type, timeout);
    MVK_MyLambda_1olog complete("printerid(%s) complete.", ids.printerId);
    mylib::MyLambdaGuard guard(&complete);

    std::vector<ListItem> items;
    // Pieces are handled in the order given, so "usb;net(pos)" lists USB printers before network
    // ones. Any piece containing "net" goes to discovery, and any other piece besides "usb" is
    // ignored.
    for (const std::string& piece : mylib::SplitString(type, ";", true)) {
        if (piece == "usb")
            addUsbPrinters(items);
        else if (piece.find("net") != std::string::npos)
            addNetPrinters(items, piece, timeout);
    }
    // The items come first: with any, "custom" is the reply's first member;
    // without, the reply has none.
    value& reply = *response;
    // Items are written by running index 0, 1, and so on into "printerlist". The USB form is
    // chosen when the item has fields, and the network form otherwise.
    for (std::size_t i = 0; i < items.size(); ++i) {
        value& item = reply["custom"]["printerlist"][static_cast<int>(i)];
        if (items[i].usbFields.empty())
            addNetItem(item, items[i].net);
        else
            addUsbItem(item, items[i].usbFields);
    }
    // Called after the list, so the primary members, code, data and msg follow "custom". The code
    // is 0 even when no printer was found.
    fillResponse(request, response, 0, "", "");
    logItems(reply);
    return 0;
}

// Lists the printers registered in this library from a vector returned by value, so later opens
// and closes do not change this reply. Here "custom" comes after the primary members, and it is
// absent when no printer is open.
int onGetUseablePrinterList(value request, value* response)
{
    RequestIds ids;
    if (!checkPrimary(request, response, ids))
        return ERROR_PARAM;
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), ", ids.printerId, ids.funcName,
            ids.taskId);
    MVK_MyLambda_1olog complete("printerid(%s) complete.", ids.printerId);
    mylib::MyLambdaGuard guard(&complete);

    const std::vector<PrinterInfo> printers = printerRegistry().list();
    fillResponse(request, response, 0, "", "");
    for (std::size_t i = 0; i < printers.size(); ++i) {
        value& item = (*response)["custom"]["printerlist"][static_cast<int>(i)];
        item["model"] = printers[i].model;
        item["desc"] = printers[i].desc;
        // state indexes the name table directly, so every state value must lie within
        // PrinterStateName.
        item["state"] = PrinterStateName[printers[i].state];
        item["guid"] = printers[i].id;
    }
    return 0;
}
