// "init", "deinit", "command", "GetVersion", "PrinterOpen", "PrinterClose".
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/plugin/Handlers.h"
#include "plugins/quillon/plugin/RequestPattern.h"
#include "plugins/quillon/plugin/ValueConversions.h"
#include "plugins/quillon/printer/ConsoleCommand.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "plugins/quillon/printer/PrinterOperations.h"

using namespace plugin;

namespace {

// Result of "init" and "deinit", which build no reply.
constexpr int kNoReply = 605;

}  // namespace

// Reads the optional "stdoutmutex" as a 64-bit integer (0 when absent) and passes it to Init. The
// reply is left untouched, and the result is always 605.
int onInit(value request, value* /*response*/)
{
    std::int64_t stdoutMutex = 0;
    // Presence is tested first because paramOf would otherwise append an empty member to the
    // request.
    if (hasParam(request, "stdoutmutex"))
        stdoutMutex = int64Of(paramOf(request, "stdoutmutex"));
    Init(stdoutMutex);
    return kNoReply;
}

int onDeInit(value /*request*/, value* /*response*/)
{
    DeInit();
    return kNoReply;
}

// This handler tests "params" and "command" itself instead of using the shared pattern. It returns
// -1 with no reply when either is missing, and otherwise returns the console command's own result.
int onCommand(value request, value* /*response*/)
{
    if (!request.has("params")) {
        LogError("onCommand error: not found parameter params.");
        return -1;
    }
    if (!request["params"].has("command")) {
        LogError("onCommand error: not found parameter command.");
        return -1;
    }
    return ConsoleCommand(textOf(paramOf(request, "command")));
}

// version is captured by reference. The operation fills it, then extend runs after fillResponse
// and places it under "custom". No params are required beyond the primary members.
int onGetVersion(value request, value* response)
{
    std::string version;
    return replyOperation(
        request, response, {},
        [&](const RequestIds& ids) { return QZGetVersion(ids.taskId, ids.printerId, version); },
        [&](value& reply) { reply["custom"]["version"] = version; });
}

int onPrinterOpen(value request, value* response)
{
    RequestIds ids;
    if (!checkPrimary(request, response, ids))
        return ERROR_PARAM;
    // Armed only after the primary check, so it fires only for a request that has ids. It logs the
    // method name, not the printer id.
    MVK_MyLambda_1olog complete("funcname(%s) complete.", ids.funcName);
    mylib::MyLambdaGuard guard(&complete);
    if (!checkParams(request, response, ids, {"desc", "model"}))
        return ERROR_PARAM;

    const std::string desc = textOf(paramOf(request, "desc"));
    const std::string model = textOf(paramOf(request, "model"));
    auto optional = [&request](const char* name) {
        return hasParam(request, name) ? textOf(paramOf(request, name)) : std::string();
    };
    const std::string type = optional("type");
    const std::string baudrate = optional("baunrate");
    const std::string parity = optional("party");
    const std::string databit = optional("databit");
    const std::string stopbit = optional("stopbit");
    const std::string control = optional("control");
    const std::string sn = optional("sn");
    const std::string ip = optional("ip");
    const std::string port = optional("port");

    // The reply's "printerid" is set from this variable after the call, replacing the request's
    // value that fillResponse wrote. The handler returns 0 whatever code the open gave, because
    // that code travels in the reply.
    std::string printerId = ids.printerId;
    const int code = QZPrinterOpen(ids.taskId, printerId, model, desc, type, baudrate, parity,
                                   databit, stopbit, control, sn, ip, port);
    fillResponse(request, response, code, "", getErrorMessage(code));
    (*response)["printerid"] = printerId;
    return 0;
}

int onPrinterClose(value request, value* response)
{
    return replyOperation(request, response, {}, [](const RequestIds& ids) {
        return QZPrinterClose(ids.taskId, ids.printerId);
    });
}
