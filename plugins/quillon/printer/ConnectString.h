// The connection text by which a printer is opened when the caller gives
// none.
#pragma once

#include <string>

// type "USB": "USB" or "USB,<sn>"; a type containing "COM" or "tty":
// "<type>,<baudrate>,<parity>,<databit>,<stopbit>,<control>" with the
// defaults 115200, n, 8, 1, n for empty settings; "NET": "NET,<ip>,<port>";
// any other type: "". Case-sensitive. The model is not used.
std::string makeConnectString(const std::string& type, const std::string& model,
                              const std::string& baudrate, const std::string& parity,
                              const std::string& databit, const std::string& stopbit,
                              const std::string& control, const std::string& sn,
                              const std::string& ip, const std::string& port);
