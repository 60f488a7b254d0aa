/*
 * Turns result codes into texts. getErrorMessage sorts a code by range: 0 gets a fixed text, 600
 * to 999 get a name from a table, and everything else goes to getSystemErrorText.
 * getSystemErrorText asks for the thread's last Windows error text when the code is positive, and
 * asks the device SDK formatter when it is zero or negative. Only getErrorName uses the name
 * table.
 */
#include "plugins/quillon/printer/ErrorCode.h"

#include <cstring>

#include "libmvk/util/ErrorText.h"
#include "plugins/quillon/deviceio/sdk/SdkPrinterHandle.h"

namespace {

// Pairs a code with the spelling of its constant.
struct CodeName {
    int code;
    const char* name;
};

// #c turns the argument into text, so each entry's name is the constant exactly as written in the
// list. A code added to the enum but not to this list gets "unknow error.".
#define CODE_NAME(c) {c, #c}
const CodeName kNames[] = {
    CODE_NAME(CODE_SUCCESS),
    CODE_NAME(ERROR_MEMORY),
    CODE_NAME(ERROR_PARAM),
    CODE_NAME(ERROR_NOSUPPORT),
    CODE_NAME(ERROR_FAILED),
    CODE_NAME(ERROR_EXCEPTION),
    CODE_NAME(ERROR_CUSTOM_Working),
    CODE_NAME(ERROR_CUSTOM_Start),
    CODE_NAME(ERROR_CUSTOM_Progress),
    CODE_NAME(ERROR_CUSTOM_Cancel),
    CODE_NAME(ERROR_CUSTOM_RestartPrinterFailed),
    CODE_NAME(ERROR_CUSTOM_EnterModeFailed),
    CODE_NAME(ERROR_CUSTOM_FileIsNull),
    CODE_NAME(ERROR_CUSTOM_DataIsMissed),
    CODE_NAME(ERROR_CUSTOM_SlaveResponseFailed),
    CODE_NAME(ERROR_CUSTOM_SpaceNotEnough),
    CODE_NAME(ERROR_CUSTOM_FileDataIsInvalid),
    CODE_NAME(ERROR_CUSTOM_NotFoundDevice),
    CODE_NAME(ERROR_CUSTOM_IMAGE),
    CODE_NAME(ERROR_CUSTOM_FILE_ALREADY_EXIST),
    CODE_NAME(ERROR_ALREADY_EXIST),
    CODE_NAME(ERROR_NOFOUND),
    CODE_NAME(ERROR_INSTRUCTION),
    CODE_NAME(ERROR_BUFFER_LENGTH),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_LENGTH_ERROR),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_CRC_ERROR),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_TIME_OUT),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_WRITE_FAIL),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_FAIL),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Type),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Head),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Crc),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Storage),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_StorageCheck),
    CODE_NAME(ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Name),
};
#undef CODE_NAME

}  // namespace

std::string getErrorName(int code)
{
    // A linear scan where the first match wins. If two constants shared a value, the earlier
    // entry's name would be returned.
    for (const CodeName& entry : kNames) {
        if (entry.code == code)
            return entry.name;
    }
    return "unknow error.";
}

std::string getErrorMessage(int code)
{
    if (code == 0)
        return "SUCCESS";
    // Codes in this range that the table does not list still come here and yield "unknow error.";
    // for example, 650 does.
    if (code >= 600 && code <= 999)
        return getErrorName(code);
    return getSystemErrorText(code);
}

std::string getSystemErrorText(int code)
{
    if (code > 0)
        return mylib::GetLastErrorText();
    char text[512];
    // Zeroed first, so a formatter that writes nothing gives an empty text.
    std::memset(text, 0, sizeof text);
    SdkFormatError(code, 0, text, 0, sizeof text);
    // The device layer fills at most the buffer; the text ends at its first
    // zero byte, and a full buffer has none.
    return std::string(text, strnlen(text, sizeof text));
}
