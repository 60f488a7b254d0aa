/*
 * Implements the checks and reply shape shared by every method except init, deinit and command.
 * checkPrimary fills RequestIds, while checkParams and checkHexLength refuse through refuseParam;
 * every refusal writes a 607 reply through fillResponse and logs it. replyOperation chains these
 * steps around the operation, and a guard runs the completion log line when the handler's scope
 * ends.
 */
#include "plugins/quillon/plugin/RequestPattern.h"

#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/TextEncoding.h"
#include "plugins/quillon/plugin/ValueConversions.h"
#include "plugins/quillon/printer/ErrorCode.h"

namespace plugin {

void fillResponse(value request, value* response, int code, const std::string& data,
                  const std::string& message)
{
    // Reading a missing member by name appends it empty. A refused request that lacks "taskid"
    // therefore replies with the text textOf gives for an empty value.
    const std::string taskId = textOf(request["taskid"]);
    const std::string printerId = textOf(request["printerid"]);
    const std::string funcName = textOf(request["funcname"]);
    value& reply = *response;
    reply["taskid"] = taskId;
    reply["printerid"] = printerId;
    reply["funcname"] = funcName;
    reply["code"] = static_cast<_i4>(code);
    reply["data"] = data;
    reply["msg"] = mylib::GbkToUtf8(message);
}

bool checkPrimary(value& request, value* response, RequestIds& ids)
{
    // Only presence is tested; a member of any type passes and is later read as text.
    if (!request.has("taskid") || !request.has("printerid") || !request.has("funcname")) {
        const std::string message = "not found primary parameters";
        fillResponse(request, response, ERROR_PARAM, "", message);
        LogError("code(%d), msg(%s)", static_cast<int>(ERROR_PARAM), message);
        return false;
    }
    ids.taskId = textOf(request["taskid"]);
    ids.printerId = textOf(request["printerid"]);
    ids.funcName = textOf(request["funcname"]);
    return true;
}

int refuseParam(value& request, value* response, const RequestIds& ids,
                const std::string& message)
{
    fillResponse(request, response, ERROR_PARAM, "", message);
    LogError("printerid(%s), funcname(%s), code(%d), msg(%s)", ids.printerId, ids.funcName,
             static_cast<int>(ERROR_PARAM), message);
    return ERROR_PARAM;
}

bool checkParams(value& request, value* response, const RequestIds& ids,
                 std::initializer_list<const char*> names)
{
    // Stops at the first missing name, so with {"desc", "model"} both missing, only desc is
    // reported.
    for (const char* name : names) {
        if (!hasParam(request, name)) {
            refuseParam(request, response, ids, FormatString("not found sub parameter %s", name));
            return false;
        }
    }
    return true;
}

bool checkHexLength(value& request, value* response, const RequestIds& ids, const char* name)
{
    // The length is read without copying the text. A non-text member counts as length 0, so it
    // passes here.
    if (textLengthOf(paramOf(request, name)) <= kMaxHexTextLength)
        return true;
    refuseParam(request, response, ids, FormatString("sub parameter %s too long", name));
    return false;
}

int replyOperation(value& request, value* response, std::initializer_list<const char*> params,
                   const std::function<int(const RequestIds&)>& operation,
                   const std::function<void(value& reply)>& extend)
{
    RequestIds ids;
    if (!checkPrimary(request, response, ids))
        return ERROR_PARAM;
    if (!checkParams(request, response, ids, params))
        return ERROR_PARAM;
    MVK_MyLambda_1olog complete("printerid(%s) complete.", ids.printerId);
    mylib::MyLambdaGuard guard(&complete);

    // The operation's code goes into the reply while the handler returns 0. Only a failed check
    // makes the handler's result 607.
    const int code = operation(ids);
    fillResponse(request, response, code, "", getErrorMessage(code));
    if (extend)
        extend(*response);
    return 0;
}

void MVK_MyLambda_1olog::run()
{
    LogInfo(format_, subject_);
}

}  // namespace plugin
