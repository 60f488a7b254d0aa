// The printer command line spoken by a CZELTPrinter: do, setval, getval and
// the storage capacity query built on getval.
#include "plugins/quillon/printer/CZELTPrinter.h"

#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/TypeConversion.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/PrinterCommand.h"

namespace {

// Passed as the tries count to every capacity query.
constexpr int kCapacityTries = 10;

}  // namespace

int CZELTPrinter::doCommand(const std::string& arguments)
{
    // Each command helper is a single write, and its result is writeData's code.
    return writeData(buildDoCommand(arguments));
}

int CZELTPrinter::doQuotedCommand(const std::string& argument)
{
    return writeData(buildQuotedDoCommand(argument));
}

int CZELTPrinter::setValCommand(const std::string& key, const std::string& value)
{
    return writeData(buildSetValCommand(key, value));
}

std::string CZELTPrinter::query(const std::string& key, int delayMs,
                                const std::function<int()>& readReply)
{
    // Runs before the write, so its effect on pending input comes before this command's reply can
    // arrive.
    drainInput();
    const std::string command = buildGetValCommand(key);
    // Failures are logged and the query goes on: the caller sees only the
    // reply, empty when nothing came.
    int rc = writeData(command);
    if (rc != 0)
        LogError("printerid(%s), readValCommand error [%s][%d]", getId(), command, rc);
    // A delay of zero or less means the reply is read without a pause.
    if (delayMs > 0)
        mylib::SleepMs(delayMs);
    rc = readReply();
    if (rc != 0)
        LogError("printerid(%s), readValCommand error [%s][%d]", getId(), command, rc);
    return getReadBuffer();
}

std::string CZELTPrinter::readValCommand(const std::string& key, int tries, std::int8_t fullLen,
                                         int delayMs)
{
    // A non-zero fullLen selects a fixed-length read of that many bytes; 0 reads whatever is
    // there. fullLen -1 becomes 4294967295.
    return query(key, delayMs, [&] {
        return fullLen != 0
                   ? clearAndReadDataFull(static_cast<unsigned>(static_cast<int>(fullLen)), tries)
                   : clearAndReadDataExist(tries);
    });
}

std::string CZELTPrinter::readValCommandEOF(const std::string& key, int tries, int delayMs)
{
    return query(key, delayMs, [&] { return clearAndReadDataEOF(tries); });
}

int CZELTPrinter::getCapacity(std::uint64_t* used, std::uint64_t* remaining)
{
    // Each value is asked for under two key spellings, and the second only when the first reply is
    // empty. When both are empty, the result is ERROR_FAILED and *used is left unchanged.
    std::string reply = readValCommand("use_capacity", kCapacityTries, 0, 0);
    if (reply.empty())
        reply = readValCommand("used_capacity", kCapacityTries, 0, 0);
    if (reply.empty())
        return ERROR_FAILED;
    *used = TypeConversion<std::uint64_t>(reply);
    // *used is already written by now, so an ERROR_FAILED from this stage leaves *used set and
    // *remaining unchanged.
    reply = readValCommand("remain_capacity", kCapacityTries, 0, 0);
    if (reply.empty())
        reply = readValCommand("free_capacity", kCapacityTries, 0, 0);
    if (reply.empty())
        return ERROR_FAILED;
    *remaining = TypeConversion<std::uint64_t>(reply);
    return 0;
}
