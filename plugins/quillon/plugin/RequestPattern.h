// The pattern every plug-in method but "init", "deinit" and "command"
// follows: test the primary members, test the method's parameters, arm a
// completion log line, do the work, and answer with one reply shape.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

#include "libmvk/error/MyLambdaBase.h"
#include "libmvk/error/MyLambdaGuard.h"
#include "plugins/quillon/plugin/PluginValue.h"

namespace plugin {

// The three primary texts of a request.
struct RequestIds {
    std::string taskId;
    std::string printerId;
    std::string funcName;
};

// The longest hex text a request may carry (64 MiB of characters, up to
// 32 MiB of bytes). Converting a text needs a few copies of it; in a 32-bit
// host a much longer one would exhaust the address space.
constexpr std::size_t kMaxHexTextLength = 64u * 1024u * 1024u;

// Replies with "taskid", "printerid" and "funcname" of the request, "code",
// "data" and "msg" (the message converted from GBK to UTF-8), assigned in
// this order; members that exist are replaced in place.
void fillResponse(value request, value* response, int code, const std::string& data,
                  const std::string& message);

// True when the request has "taskid", "printerid" and "funcname"; then ids
// holds their texts. Otherwise replies 607 "not found primary parameters"
// and logs it.
bool checkPrimary(value& request, value* response, RequestIds& ids);

// True when "params" holds every name, tested in the given order. Otherwise
// replies 607 "not found sub parameter <name>" for the first missing one and
// logs it.
bool checkParams(value& request, value* response, const RequestIds& ids,
                 std::initializer_list<const char*> names);

// A request member the library will not use (too long, out of range, a path
// that leaves its directory): replies 607 with the message and logs it like
// a missing parameter. Returns 607, the handler's result.
int refuseParam(value& request, value* response, const RequestIds& ids,
                const std::string& message);

// True when the text member name of "params" is a hex text the library
// takes; otherwise refuses the request (see refuseParam).
bool checkHexLength(value& request, value* response, const RequestIds& ids, const char* name);

// The whole pattern for a method whose reply is its operation's result:
// tests the primary members and params (in order), arms the completion line,
// runs operation and replies with its result, no data and the result's
// message; then extend (may be empty) adds the method's own members.
// Returns the handler's result.
int replyOperation(value& request, value* response, std::initializer_list<const char*> params,
                   const std::function<int(const RequestIds&)>& operation,
                   const std::function<void(value& reply)>& extend = {});

// Logs "printerid(%s) complete." (or "funcname(%s) complete." for the open)
// when the handler ends, normally or by an exception.
class MVK_MyLambda_1olog : public mylib::MVK_MyLambdaBase<void> {
public:
    MVK_MyLambda_1olog(const char* format, std::string subject)
        : format_(format), subject_(std::move(subject))
    {
    }
    void run() override;

private:
    const char* format_;
    std::string subject_;
};

}  // namespace plugin
