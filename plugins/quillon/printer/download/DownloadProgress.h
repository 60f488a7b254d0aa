// What a running or finished download tells its watchers.
#pragma once

// Called on the thread that runs the download, once each time the whole
// percentage grows (1 to 100).
typedef void(__cdecl* DownloadProgressCallback)(int progress, void* context);

// A copy of a downloader's state: progress in percent and the status code
// (702 while it runs or before it starts, 0 once completed, else the code of
// the failure or the cancel).
struct DownloadProgress {
    double progress = 0.0;
    int status = 702;
};

// Whether a status is a transfer's outcome: all but the start (702) and
// the refused-packet codes (731 to 735) that an accepted resend leaves
// standing while the transfer goes on.
inline bool endsTransfer(int status)
{
    return status != 702 && (status < 731 || status > 735);
}

// The step numbers the transfers pass to DownloadBase::reportStatus.
enum DownloadStatus {
    DownloadException = -1,
    DownloadCompleted = 0,
    DownloadStart = 1,
    DownloadProgressStep = 2,
    DownloadCancel = 3,
    DownloadRestartPrinterFailed = 100,
    DownloadEnterModeFailed = 101,
    DownloadFileIsNull = 102,
    DownloadDataIsMissed = 103,
    DownloadSlaveResponseFailed = 104,
    DownloadSpaceNotEnough = 105,
    DownloadFailed = 108,
};
