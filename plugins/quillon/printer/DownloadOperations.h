// The download operations of the operation layer: task id first, printer id
// second, a request line and result lines in the log, an int result.
//
// A download request answers 0 once its transfer has started (also when it
// ran synchronously); the transfer's outcome is the downloader's status,
// read with QZGetProcess or seen through the callback.
#pragma once

#include <string>

#include "plugins/quillon/printer/download/DownloadProgress.h"

namespace ZeltCommon {
class DownloadBase;
}

// Makes the downloader for type and method (607 when there is none, and for
// a printer id that is not open), holds the printer shared and runs the
// transfer: on the caller's thread when sync is set, else on a thread of
// its own. 701 while another operation uses the printer or another transfer
// runs on it (the running downloader is kept). A "firmware" request with the
// method "dfu-standard" first replaces the printer by one in DFU mode under
// the same id (or under a new one when printerid is empty). callback (a
// DownloadProgressCallback, may be null) gets context unchanged.
int QZFileDownLoad(std::string taskid, std::string printerid, std::string type,
                   std::string method, std::string path, std::string desc,
                   std::string packagesize, int checkspace, double multiple, int mixedwhite,
                   int halfton, bool reserve, int align_w, int align_h, void* callback,
                   void* context, bool sync, std::string reConnectType);
// Runs one attached downloader's transfer, then deletes its source file
// when that lies in the library's temporary directory and releases the
// printer. The downloader stays attached to the printer.
void downloadThread(ZeltCommon::DownloadBase* downloader);
// The printer's download progress (truncated to whole percent) and status;
// 0 and 702 for a printer without download. 716 / 701 as usual.
int QZGetProcess(std::string taskid, std::string printerid, int* progress, int* status);
// Asks the printer's running transfer to stop (status 704, or 709 when the
// frame transfer notices it while waiting for a reply). Always 0.
int QZFileDownLoadCancle(std::string taskid, std::string printerid);
