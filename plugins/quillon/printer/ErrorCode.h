// Result codes of the printer API and their texts.
//
// A result is 0, one of the codes below (600 to 999), a negative device I/O
// code (zelt_io_error), or another positive value: a Windows error passed
// through.
#pragma once

#include <string>

enum ErrorCode {
    CODE_SUCCESS = 0,
    ERROR_MEMORY = 606,
    ERROR_PARAM = 607,
    ERROR_NOSUPPORT = 608,
    ERROR_FAILED = 698,
    ERROR_EXCEPTION = 699,
    ERROR_CUSTOM_Working = 701,
    ERROR_CUSTOM_Start = 702,
    ERROR_CUSTOM_Progress = 703,
    ERROR_CUSTOM_Cancel = 704,
    ERROR_CUSTOM_RestartPrinterFailed = 705,
    ERROR_CUSTOM_EnterModeFailed = 706,
    ERROR_CUSTOM_FileIsNull = 707,
    ERROR_CUSTOM_DataIsMissed = 708,
    ERROR_CUSTOM_SlaveResponseFailed = 709,
    ERROR_CUSTOM_SpaceNotEnough = 710,
    ERROR_CUSTOM_FileDataIsInvalid = 711,
    ERROR_CUSTOM_NotFoundDevice = 712,
    ERROR_CUSTOM_IMAGE = 713,
    ERROR_CUSTOM_FILE_ALREADY_EXIST = 714,
    ERROR_ALREADY_EXIST = 715,
    ERROR_NOFOUND = 716,
    ERROR_INSTRUCTION = 717,
    ERROR_BUFFER_LENGTH = 718,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_LENGTH_ERROR = 731,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_CRC_ERROR = 732,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_TIME_OUT = 733,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_WRITE_FAIL = 734,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_FAIL = 735,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Type = 741,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Head = 742,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Crc = 743,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Storage = 744,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_StorageCheck = 745,
    ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Name = 746,
};

// The constant's name for a listed code ("CODE_SUCCESS" for 0), otherwise
// "unknow error.".
std::string getErrorName(int code);
// "SUCCESS" for 0; the name for 600 to 999; getSystemErrorText otherwise.
std::string getErrorMessage(int code);
// Above 0: "error: " and the system message of the calling thread's last
// Windows error (the code itself does not choose the text). 0 or below: the
// device I/O text of the code in the user's language.
std::string getSystemErrorText(int code);
