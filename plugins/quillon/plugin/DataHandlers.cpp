// "WriteData", the three reads, "SetDelayTime" and the two write-and-read
// exchanges. Bytes travel as hex text.
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/HexText.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/plugin/Handlers.h"
#include "plugins/quillon/plugin/RequestPattern.h"
#include "plugins/quillon/plugin/ValueConversions.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"

using namespace plugin;

namespace {

// The longest pause before an exchange's read: the system sleep takes 32
// bits, and all ones would mean for ever while the printer is held.
constexpr std::int64_t kLongestWaitMs = 0xFFFFFFFEll;

using ReadOperation = std::function<int(const RequestIds&, std::string&)>;

// The course of the three reads: test the request and the read's
// parameters, arm the completion line, read, and reply with what was read
// as spaced hex text, whatever the result (a failed read leaves it empty).
int replyRead(value& request, value* response, std::initializer_list<const char*> params,
              const ReadOperation& read)
{
    // checkPrimary fills ids from the request. A failed check returns ERROR_PARAM here without
    // filling response in this function.
    RequestIds ids;
    if (!checkPrimary(request, response, ids))
        return ERROR_PARAM;
    if (!checkParams(request, response, ids, params))
        return ERROR_PARAM;
    // The guard runs complete when it leaves scope, so the completion line is logged on every
    // return below this point.
    MVK_MyLambda_1olog complete("printerid(%s) complete.", ids.printerId);
    mylib::MyLambdaGuard guard(&complete);

    std::string bytes;
    const int code = read(ids, bytes);
    // The reply carries the read's own code and message. Returning 0 only means the request was
    // answered, not that the read succeeded.
    fillResponse(request, response, code, mylib::BytesToHex(bytes, true), getErrorMessage(code));
    return 0;
}

// Chooses which read follows the write in an exchange.
enum class FinalRead { Eof, Exist };

int exchange(value request, value* response, FinalRead finalRead)
{
    RequestIds ids;
    if (!checkPrimary(request, response, ids))
        return ERROR_PARAM;
    if (!checkParams(request, response, ids, {"data", "trytime", "clearbuffer", "waitbeforereading"}))
        return ERROR_PARAM;
    if (!checkHexLength(request, response, ids, "data"))
        return ERROR_PARAM;

    const std::string data = textOf(paramOf(request, "data"));
    const int trytime = intOf(paramOf(request, "trytime"));
    const int clearbuffer = intOf(paramOf(request, "clearbuffer"));
    // Kept as 64 bits so that a value beyond the 32-bit sleep range can be seen and refused
    // instead of being cut short.
    const std::int64_t waitbeforereading = int64Of(paramOf(request, "waitbeforereading"));
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), trytime(%d), clearbuffer(%d), "
            "waitbeforereading(%d), writedata(%s)",
            ids.printerId, ids.funcName, ids.taskId, trytime, clearbuffer, waitbeforereading, data);
    MVK_MyLambda_1olog complete("printerid(%s) complete.", ids.printerId);
    mylib::MyLambdaGuard completeGuard(&complete);
    // The check comes after the completion guard, so a refusal still logs completion. For example,
    // 4294967294 is accepted and 4294967295 (all ones) is refused.
    if (waitbeforereading < 0 || waitbeforereading > kLongestWaitMs)
        return refuseParam(request, response, ids, "sub parameter waitbeforereading out of range");

    // takeExclusive gives null for an unknown printer and the Busy marker when another request
    // holds it. Any other pointer is held by this request until unlock is called.
    PrinterBase* taken = printerRegistry().takeExclusive(ids.printerId);
    if (taken == nullptr || taken == PrinterRegistry::Busy) {
        const int code = taken == nullptr ? ERROR_NOFOUND : ERROR_CUSTOM_Working;
        const std::string message = getErrorName(code);
        LogError("printerid(%s), code(%d), msg(%s)", ids.printerId, code, message);
        fillResponse(request, response, code, "", message);
        return 0;
    }

    // From here until the answer is copied the printer stays held, so that
    // no other request comes between the write and its answer.
    int code = 0;
    std::string answer;
    {
        // When releaseGuard leaves the inner block, release unlocks the printer. This happens on
        // the error return as well as on success.
        class MVK_MyLambda_1fre : public mylib::MVK_MyLambdaBase<void> {
        public:
            explicit MVK_MyLambda_1fre(PrinterBase* printer) : printer_(printer) {}
            void run() override { printer_->unlock(); }

        private:
            PrinterBase* printer_;
        } release(taken);
        mylib::MyLambdaGuard releaseGuard(&release);
        const std::string bytes = mylib::HexToBytes(data);
        auto& printer = static_cast<CZELTPrinter&>(*taken);

        // A nonzero clearbuffer drains waiting bytes with trytime 0 before the write, so stale
        // bytes are not taken as the answer.
        if (clearbuffer != 0)
            printer.clearAndReadDataExist(0);
        code = printer.writeData(bytes);
        // The wait and the read happen only after a successful write. A failed write goes straight
        // to the error reply.
        if (code == 0) {
            if (waitbeforereading != 0)
                mylib::SleepMs(waitbeforereading);
            // EOF and Exist differ only in which read collects the answer; both are given the
            // request's trytime.
            code = finalRead == FinalRead::Eof ? printer.clearAndReadDataEOF(trytime)
                                               : printer.clearAndReadDataExist(trytime);
        }
        // A failure replies with empty data and the system's text for the code. The printer is
        // unlocked as the block is left.
        if (code != 0) {
            const std::string message = getSystemErrorText(code);
            LogError("printerid(%s), code(%d), msg(%s)", ids.printerId, code, message);
            fillResponse(request, response, code, "", message);
            return 0;
        }
        // The answer is copied while the printer is still held, before another request could use
        // it and change its read buffer.
        answer = printer.getReadBuffer();
    }
    // Success is the only path that sends data: the answer as spaced hex text with code 0.
    fillResponse(request, response, 0, mylib::BytesToHex(answer, true), "");
    return 0;
}

}  // namespace

int onWriteData(value request, value* response)
{
    RequestIds ids;
    if (!checkPrimary(request, response, ids))
        return ERROR_PARAM;
    if (!checkParams(request, response, ids, {"data"}))
        return ERROR_PARAM;
    // The hex text is checked before HexToBytes decodes it.
    if (!checkHexLength(request, response, ids, "data"))
        return ERROR_PARAM;
    MVK_MyLambda_1olog complete("printerid(%s) complete.", ids.printerId);
    mylib::MyLambdaGuard guard(&complete);

    std::string data = textOf(paramOf(request, "data"));
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), writedata(%s)", ids.printerId,
            ids.funcName, ids.taskId, data);
    // The text is moved into the conversion because it is not needed after logging.
    const int code = QZWriteData(ids.taskId, ids.printerId, mylib::HexToBytes(std::move(data)));
    fillResponse(request, response, code, "", getErrorMessage(code));
    return 0;
}

int onReadDataFull(value request, value* response)
{
    // The lambda captures request by reference and reads num and trytime only after replyRead has
    // checked that they are present.
    return replyRead(request, response, {"num", "trytime"},
                     [&](const RequestIds& r, std::string& bytes) {
                         return QZReadDataFull(r.taskId, r.printerId, bytes,
                                               intOf(paramOf(request, "num")),
                                               intOf(paramOf(request, "trytime")));
                     });
}

int onReadDataExist(value request, value* response)
{
    return replyRead(request, response, {"trytime"}, [&](const RequestIds& r, std::string& bytes) {
        return QZReadDataExist(r.taskId, r.printerId, bytes, intOf(paramOf(request, "trytime")));
    });
}

int onReadDataEOF(value request, value* response)
{
    return replyRead(request, response, {"trytime"}, [&](const RequestIds& r, std::string& bytes) {
        return QZReadDataEOF(r.taskId, r.printerId, bytes, intOf(paramOf(request, "trytime")));
    });
}

int onSetDelayTime(value request, value* response)
{
    // replyOperation checks the request and the "time" parameter before running the lambda with
    // the ids.
    return replyOperation(request, response, {"time"}, [&](const RequestIds& ids) {
        // intOf gives an int, which is widened here to 64 bits for QZSetDelayTime.
        const std::int64_t time = intOf(paramOf(request, "time"));
        return QZSetDelayTime(ids.taskId, ids.printerId, time);
    });
}

int onWriteAndReadDataEOF(value request, value* response)
{
    // Both exchange handlers differ only in the final read they pass.
    return exchange(request, response, FinalRead::Eof);
}

int onWriteAndReadDataExist(value request, value* response)
{
    return exchange(request, response, FinalRead::Exist);
}
