// The operation layer: the one door through which the exported functions
// and the plug-in reach a printer. Each operation takes the caller's task id
// (used in log lines only) and a printer id, holds the printer's use lock for
// the call, logs a request line and, on failure, a result line, and returns a
// result code (ErrorCode.h): 716 for an id that is not open, 701 at once for
// a printer in use by another operation, otherwise the printer's own result.
#pragma once

#include <cstdint>
#include <string>

// The library's version text.
extern const char* const kLibraryVersion;

// Opens a printer (connection text desc, or one made from type and the
// settings when desc is empty) and returns its id. 715 with the id of the
// open printer when the same model and connection text is already open.
int QZPrinterOpen(std::string taskId, std::string& printerId, std::string model, std::string desc,
                  std::string type, std::string baudrate, std::string parity, std::string databit,
                  std::string stopbit, std::string control, std::string sn, std::string ip,
                  std::string port);
// Closes the port and deletes the printer; its id is not open afterwards.
int QZPrinterClose(std::string taskId, std::string printerId);
int QZPrinterReOpen(std::string taskId, std::string printerId);
int QZWriteData(std::string taskId, std::string printerId, std::string data);
// data gets the bytes read, on 0 only.
int QZReadDataFull(std::string taskId, std::string printerId, std::string& data, int num,
                   int trytime);
int QZReadDataExist(std::string taskId, std::string printerId, std::string& data, int trytime);
int QZReadDataEOF(std::string taskId, std::string printerId, std::string& data, int trytime);
// The pause between read polls, at least 20 ms.
int QZSetDelayTime(std::string taskId, std::string printerId, std::int64_t time);
// "1.0.1.12", for any printer id.
int QZGetVersion(std::string taskId, std::string printerId, std::string& version);
