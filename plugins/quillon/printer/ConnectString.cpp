/*
 * Builds a printer's connection text from its type. The type picks one form, and empty serial
 * settings fall back to defaults; for example, "COM3" with every setting empty gives
 * "COM3,115200,n,8,1,n".
 */
#include "plugins/quillon/printer/ConnectString.h"


namespace {

// The fallback replaces only an empty value, so a value of spaces is kept unchanged.
std::string orDefault(const std::string& value, const char* fallback)
{
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string makeConnectString(const std::string& type, const std::string& /*model*/,
                              const std::string& baudrate, const std::string& parity,
                              const std::string& databit, const std::string& stopbit,
                              const std::string& control, const std::string& sn,
                              const std::string& ip, const std::string& port)
{
    if (type == "USB")
        return sn.empty() ? std::string("USB") : "USB," + sn;
    // Matched anywhere in the type, so both "COM3" and "/dev/ttyS0" take this form; the exact
    // "USB" check runs first.
    if (type.find("COM") != std::string::npos || type.find("tty") != std::string::npos) {
        // Joined directly: a "%" in a caller's text stays a character.
        return type + "," + orDefault(baudrate, "115200") + "," + orDefault(parity, "n") + "," +
               orDefault(databit, "8") + "," + orDefault(stopbit, "1") + "," +
               orDefault(control, "n");
    }
    if (type == "NET")
        return "NET," + ip + "," + port;
    return std::string();
}
