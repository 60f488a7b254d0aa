#include "plugins/quillon/printer/DownloadOperations.h"

#include <cstdio>

#include "libmvk/error/MyLambdaGuard.h"
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/LibraryTempFiles.h"
#include "plugins/quillon/printer/PinnedThread.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/PrinterUse.h"
#include "plugins/quillon/printer/download/DownloadBase.h"
#include "plugins/quillon/printer/download/DownloaderFactory.h"

namespace {

template <typename T>
void deleteQuietly(T*& object)
{
    try {
        delete object;
    } catch (...) {
        // Gone for its owner either way.
    }
    object = nullptr;
}

void runDownloadThread(void* downloader)
{
    downloadThread(static_cast<ZeltCommon::DownloadBase*>(downloader));
}

// Puts a DFU device in the place of the printer of this id (or under a new
// id when it is empty) and takes it shared; a printer in use stays and gives
// Busy. The registry stays locked from the first look to the take, so that a
// second request for the same id finds the device of the first and cannot
// enter one of its own over it.
int takeDfuDevice(const std::string& taskid, std::string& printerid, const std::string& desc,
                  PrinterBase*& taken)
{
    PrinterRegistry& registry = printerRegistry();
    registry.lock();
    class MVK_MyLambda_0fre : public mylib::MVK_MyLambdaBase<void> {
    public:
        void run() override { printerRegistry().unlock(); }
    } unlockRegistry;
    mylib::MyLambdaGuard registryGuard(&unlockRegistry);

    taken = registry.takeExclusive(printerid);
    if (taken == PrinterRegistry::Busy)
        return 0;
    if (taken != nullptr) {
        int code = 0;
        {
            class MVK_MyLambda_1fre : public mylib::MVK_MyLambdaBase<void> {
            public:
                explicit MVK_MyLambda_1fre(PrinterBase* printer) : printer_(printer) {}
                void run() override { printer_->unlock(); }

            private:
                PrinterBase* printer_;
            } release(taken);
            mylib::MyLambdaGuard guard(&release);
            code = static_cast<CZELTPrinter*>(taken)->close();
        }
        if (code != 0) {
            taken = nullptr;
            logResult(printerid, taskid, code, getSystemErrorText(code));
            return code;
        }
        deleteQuietly(taken);
    }
    CZELTPrinter* dfuPrinter = createPrinter(true);
    if (dfuPrinter == nullptr) {
        logResult(printerid, taskid, ERROR_MEMORY, getErrorName(ERROR_MEMORY));
        return ERROR_MEMORY;
    }
    const int code = dfuPrinter->open("dfu_device", desc);
    if (code != 0) {
        logResult(printerid, taskid, code, getSystemErrorText(code));
        deleteQuietly(dfuPrinter);
        return code;
    }
    if (!printerid.empty())
        registry.assignId(dfuPrinter, printerid);
    else
        printerid = dfuPrinter->getId();
    taken = registry.takeShared(printerid);
    return 0;
}

}  // namespace

int QZFileDownLoad(std::string taskid, std::string printerid, std::string type,
                   std::string method, std::string path, std::string desc,
                   std::string packagesize, int checkspace, double multiple, int mixedwhite,
                   int halfton, bool reserve, int align_w, int align_h, void* callback,
                   void* context, bool sync, std::string reConnectType)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s), type(%s), method(%s), desc(%s), "
            "path(%s), packagesize(%s), checkspace(%d), multiple(%lf), mixedwhite(%d), "
            "halfton(%d), reserve(%d), align_w(%d), align_h(%d), reConnectType(%s)",
            printerid, "FileDownLoad", taskid, type, method, desc, path, packagesize, checkspace,
            multiple, mixedwhite, halfton, static_cast<int>(reserve), align_w, align_h,
            reConnectType);

    ZeltCommon::DownloadBase* downloader =
        createDownloader(type, method, desc, path, packagesize, checkspace != 0, multiple,
                         mixedwhite != 0, halfton, reserve, align_w, align_h);
    if (downloader == nullptr) {
        LogError("printerid(%s), taskid(%s), sys error code(%d), msg(%s)", printerid, taskid,
                 ERROR_PARAM, getErrorName(ERROR_PARAM));
        return ERROR_PARAM;
    }
    if (callback != nullptr)
        downloader->setCallback(reinterpret_cast<DownloadProgressCallback>(callback), context);

    const bool dfu = type == "firmware" && method == "dfu-standard";
    PrinterBase* taken = nullptr;
    if (dfu) {
        const int code = takeDfuDevice(taskid, printerid, desc, taken);
        if (code != 0) {
            deleteQuietly(downloader);
            return code;
        }
    } else {
        taken = printerRegistry().takeShared(printerid);
    }

    int refusal = 0;
    if (taken == nullptr)
        refusal = ERROR_PARAM;
    else if (taken == PrinterRegistry::Busy)
        refusal = ERROR_CUSTOM_Working;
    auto* printer = static_cast<CZELTPrinter*>(refusal == 0 ? taken : nullptr);
    // A transfer still running on this printer keeps its downloader.
    if (printer != nullptr && !printer->attachForTransfer(downloader)) {
        printer->unlockShared();
        refusal = ERROR_CUSTOM_Working;
    }
    if (refusal != 0) {
        deleteQuietly(downloader);
        logResult(printerid, taskid, refusal, getErrorName(refusal));
        return refusal;
    }
    // Only an accepted request changes the printer: a running transfer
    // reads the reconnect type on its own thread. A DFU device is new and
    // keeps its default.
    if (type == "firmware" && !dfu)
        printer->setReConnectType(reConnectType);

    if (sync) {
        downloadThread(downloader);
    } else if (!startPinnedThread(runDownloadThread, downloader)) {
        // No thread: nothing runs, so nothing may stay marked as running.
        printer->endTransfer();
        logResult(printerid, taskid, ERROR_MEMORY, getErrorName(ERROR_MEMORY));
        return ERROR_MEMORY;
    }
    return 0;
}

void downloadThread(ZeltCommon::DownloadBase* downloader)
{
    class MVK_MyLambda_1fre : public mylib::MVK_MyLambdaBase<void> {
    public:
        explicit MVK_MyLambda_1fre(ZeltCommon::DownloadBase* downloader)
            : downloader_(downloader)
        {
        }
        void run() override
        {
            // Only files the library wrote into its own directory go; a
            // caller's file stays wherever it is.
            const std::string path = downloader_->getPath();
            if (isLibraryTempFile(path))
                std::remove(path.c_str());
            removeEmptyTempDirectories(path);
            CZELTPrinter* printer = downloader_->getPrinter();
            if (printer != nullptr)
                printer->endTransfer();
        }

    private:
        ZeltCommon::DownloadBase* downloader_;
    } cleanUp(downloader);
    mylib::MyLambdaGuard guard(&cleanUp);
    try {
        downloader->download();
    } catch (...) {
        // The transfers report their own failures; nothing may leave a
        // thread of the library.
    }
}

int QZGetProcess(std::string taskid, std::string printerid, int* progress, int* status)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s)", printerid, "GetProcess", taskid);
    DownloadProgress state;
    const int code = runOnPrinter(PrinterUse::Shared, taskid, printerid, [&](CZELTPrinter& printer) {
        state = printer.downloadProgress();
        return 0;
    });
    if (code != 0)
        return code;
    *progress = static_cast<int>(state.progress);
    *status = state.status;
    return 0;
}

int QZFileDownLoadCancle(std::string taskid, std::string printerid)
{
    LogInfo("req: printerid(%s), funcname(%s), taskid(%s)", printerid, "FileDownLoadCancle",
            taskid);
    // Answers 0 also for a printer that is not open or in use; that is logged only.
    runOnPrinter(PrinterUse::Shared, taskid, printerid, [](CZELTPrinter& printer) {
        printer.cancelDownload();
        return 0;
    });
    return 0;
}
