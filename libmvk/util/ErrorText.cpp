#include "libmvk/util/ErrorText.h"

#include "libmvk/text/StringOperations.h"

#include <windows.h>
#include <lmerr.h>

namespace mylib {

namespace {

// The message of code from module's message table, or from the system's
// when module is null; "" when there is none.
std::string formatMessage(HMODULE module, unsigned long code)
{
    const DWORD source = module ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | source, module, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer), 0, nullptr);
    if (!buffer) {
        return {};
    }
    std::string text(buffer, length);
    LocalFree(buffer);
    return text;
}

// Loaded as data only: nothing of the library runs, its messages are read.
std::string messageFromLibrary(const char* library, unsigned long code)
{
    HMODULE module = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        return {};
    }
    std::string text = formatMessage(module, code);
    FreeLibrary(module);
    return text;
}

} // namespace

unsigned long GetLastErrorCode()
{
    return GetLastError();
}

std::string GetErrorText(unsigned long code)
{
    if (code == 0) {
        return {};
    }
    std::string text;
    if (HRESULT_FACILITY(code) == FACILITY_MSMQ) {
        text = messageFromLibrary("MQUTIL.DLL", code);
    } else if (code >= NERR_BASE && code <= MAX_NERR) {
        text = messageFromLibrary("NETMSG.DLL", code);
    } else {
        text = formatMessage(nullptr, code);
    }
    return Trim(text);
}

std::string GetLastErrorText()
{
    return "error: " + GetErrorText(GetLastErrorCode());
}

} // namespace mylib
