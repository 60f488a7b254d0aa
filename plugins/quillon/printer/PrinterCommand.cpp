/*
 * Builds command byte strings by putting the caller's text between fixed byte sequences that are
 * kept as hex texts. Each builder converts its sequences with HexToBytes on every call and
 * concatenates the parts. No check is made on the inserted text.
 */
#include "plugins/quillon/printer/PrinterCommand.h"

#include "libmvk/text/HexText.h"

namespace {

// The getval and setval builders end with kQuotedEnd; the do builders end with kDoEnd.
const char kDoIntroducer[] = "1B 1C 26 20 56 31 20 64 6F 20";
const char kGetValIntroducer[] = "1B 1C 26 20 56 31 20 67 65 74 76 61 6C 20 22";
const char kSetValIntroducer[] = "1B 1C 26 20 56 31 20 73 65 74 76 61 6C 20 22";
const char kSetValSeparator[] = "22 20 22";
const char kQuotedEnd[] = "22 0D 0A";
const char kDoEnd[] = "0D 0A";

}  // namespace

std::string buildDoCommand(const std::string& arguments)
{
    return mylib::HexToBytes(kDoIntroducer) + arguments + mylib::HexToBytes(kDoEnd);
}

std::string buildQuotedDoCommand(const std::string& argument)
{
    return mylib::HexToBytes(kDoIntroducer) + "\"" + argument + "\"" + mylib::HexToBytes(kDoEnd);
}

std::string buildGetValCommand(const std::string& key)
{
    return mylib::HexToBytes(kGetValIntroducer) + key + mylib::HexToBytes(kQuotedEnd);
}

std::string buildSetValCommand(const std::string& key, const std::string& value)
{
    return mylib::HexToBytes(kSetValIntroducer) + key + mylib::HexToBytes(kSetValSeparator) +
           value + mylib::HexToBytes(kQuotedEnd);
}
