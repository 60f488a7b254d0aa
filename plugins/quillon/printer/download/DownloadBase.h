// Base of every downloader: one object carries one file to one printer.
//
// The request builds it (DownloaderFactory), attaches it to the printer
// (CZELTPrinter::setDownloader, which calls setPrinter) and runs download()
// on one thread. Meanwhile other threads may read getProgress() and call
// setCancel(); those fields are atomic, nothing else is shared.
//
// Outcomes are never returned: every step stores a status code (see
// reportStatus) that getProgress() answers until the downloader is deleted.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "plugins/quillon/printer/download/DownloadProgress.h"

class CZELTPrinter;

namespace ZeltCommon {

class DownloadBase {
public:
    DownloadBase(std::string type, std::string method, std::string path, int mode);
    virtual ~DownloadBase();
    DownloadBase(const DownloadBase&) = delete;
    DownloadBase& operator=(const DownloadBase&) = delete;

    // Makes the printer ready to receive; false ends the download (the
    // override has reported why). The base does no I/O.
    virtual bool enterMode();
    // After a completed transfer; the result is not looked at.
    virtual bool exitMode();
    // Refills the reused frame buffer after its four magic bytes (0x00 here).
    virtual void resetPacket(std::string& frame);
    // The whole source file; throws mylib::Exception when it cannot be read.
    virtual std::string readFile();
    // The whole download, on the calling thread.
    virtual void download() = 0;

    void setCallback(DownloadProgressCallback callback, void* context);
    void setCancel(bool value) { cancel_.store(value); }
    DownloadProgress getProgress() const;
    void setPrinter(CZELTPrinter* printer) { printer_ = printer; }
    CZELTPrinter* getPrinter() const { return printer_; }
    void setCheckSpace(bool value) { checkSpace_ = value; }
    bool checkSpace() const { return checkSpace_; }
    std::string getPath() const { return path_; }
    const std::string& type() const { return type_; }
    const std::string& method() const { return method_; }
    int mode() const { return mode_; }
    std::uint32_t packetSize() const { return packetSize_; }

    // Stores the status of a step, logs its line and, for progress (2),
    // calls the callback once per whole percent gained.
    void reportStatus(int status, double progress = 0.0);
    // A printer is attached and the source file exists (else 707).
    bool checkHandle();
    // The start of every transfer: cancel flag and progress reset, the
    // printer and source checked, the whole source read into data. False,
    // with the status reported (707 for an empty source, 699 for one that
    // cannot be read), when the transfer must not go on.
    bool beginTransfer(std::string& data);

    // The packet transfer: each slice behind the command prefix, acknowledged
    // by an 8-byte reply.
    void PrinterUpdate_Bin(const std::string& prefix);
    // The frame transfer: fixed-size frames with a byte sum, each echoed.
    void PrinterUpdate_Bin2();
    // Writes one packet until the printer accepts it (at most 4 sends).
    bool sendPacket(const std::string& packet);
    // Judges one 8-byte packet reply; true when accepted.
    bool reportResponseError(const std::string& reply);

protected:
    std::string printerId() const;
    CZELTPrinter& printer() const { return *printer_; }
    bool cancelled() const { return cancel_.load(); }
    void storeStatus(int status) { status_.store(status); }
    void resetProgress() { progress_.store(0.0); }

    const std::string type_;
    const std::string method_;
    const std::string path_;
    const int mode_;
    std::uint32_t packetSize_ = 1024;
    bool checkSpace_ = true;

private:
    bool acknowledged(const std::string& frame);

    DownloadProgressCallback callback_ = nullptr;
    void* context_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::atomic<double> progress_{0.0};
    std::atomic<int> status_{702};
    CZELTPrinter* printer_ = nullptr;
};

}  // namespace ZeltCommon
