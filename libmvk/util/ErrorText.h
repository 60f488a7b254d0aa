#pragma once

#include <string>

namespace mylib {

// The calling thread's last Windows error code.
unsigned long GetLastErrorCode();

// The system's message for a Windows error code, blanks and tabs trimmed at
// both ends (the closing line break stays). Codes of facility 0xE come from
// MQUTIL.DLL's messages, codes 2100 to 2999 from NETMSG.DLL's; a library
// that cannot be loaded, code 0 and a code without a message give "".
std::string GetErrorText(unsigned long code);

// "error: " followed by the text of the calling thread's last error.
std::string GetLastErrorText();

} // namespace mylib
