// The course every operation on an open printer follows: take the printer
// under its use lock, run the operation, release the printer on every way
// out, with the operation layer's result lines in the log.
#pragma once

#include <functional>
#include <string>

class CZELTPrinter;

// How an operation holds the printer: alone, or beside other shared holders
// (a running transfer, and the requests about it).
enum class PrinterUse { Exclusive, Shared };

// The result line of an operation: printer id, task id, code and message.
void logResult(const std::string& printerId, const std::string& taskId, int code,
               const std::string& message);

// Takes the printer (716 for an id that is not open, 701 at once for a
// printer in use; both logged with their names), runs operation and logs a
// failure with its system text. onSuccess (may be empty) runs while the
// printer is still held. Returns the take's or the operation's result.
int runOnPrinter(PrinterUse use, const std::string& taskId, const std::string& printerId,
                 const std::function<int(CZELTPrinter&)>& operation,
                 const std::function<void(CZELTPrinter&)>& onSuccess = {});
