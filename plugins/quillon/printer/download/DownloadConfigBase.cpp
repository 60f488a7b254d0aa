/*
 * Stores a file on the printer under its own file name in a category, and manages the items
 * already stored there. download picks the transfer by mode: mode 3 runs the frame transfer
 * PrinterUpdate_Bin2, and mode 4 runs the packet transfer PrinterUpdate_Bin behind a fixed command
 * prefix. Both transfers call back into enterMode, which in mode 3 first reads the category list
 * to see whether the name is taken, then announces the file and waits for an answer containing OK.
 * The list, delete and print helpers each send one quoted command line and report failure only
 * through the stored status.
 */
#include "plugins/quillon/printer/download/DownloadConfigBase.h"

#include <cctype>
#include <cstdio>

#include "libmvk/error/Exception.h"
#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/HexText.h"
#include "libmvk/text/StringOperations.h"
#include "libmvk/util/CurrentThread.h"
#include "libmvk/util/Paths.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"

namespace ZeltCommon {

namespace {

const char kFilePrefix[] = "1b 1c 26 20 56 31 20 64 6f 20 22 66 69 6C 65 22 0d 0a";
// Timing for enterMode and alreadyStored: kAttempts announcements of the file, each answer read
// after a 200 ms pause with 20 tries, and the category list read with 50 tries and a value of
// 1000.
constexpr int kListWaitMs = 1000;
constexpr int kListTries = 50;
constexpr int kAttempts = 2;
constexpr int kAnswerPauseMs = 200;
constexpr int kAnswerTries = 20;

// Converts through unsigned char because passing a negative char (a byte above 0x7F) to
// std::tolower is undefined; sendItemCommand uses it so the category goes out lower case, e.g.
// "Labels" becomes "labels".
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Size in bytes of the file at path, using the 64-bit seek and tell so sizes past 2 GB still fit.
// It throws when the file cannot be opened or the position cannot be read, and the file is closed
// before the size check.
long long textFileSize(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        throw mylib::Exception(path.c_str(), "CAN NOT OPEN FILE");
    const bool sought = _fseeki64(file, 0, SEEK_END) == 0;
    const long long size = sought ? _ftelli64(file) : -1;
    std::fclose(file);
    if (size < 0)
        throw mylib::Exception(path.c_str(), "CAN NOT GET FILE SIZE");
    return size;
}

}  // namespace

DownloadConfigBase::DownloadConfigBase(std::string type, std::string method, std::string path,
                                       int mode)
    : DownloadBase(std::move(type), std::move(method), std::move(path), mode)
{
    // checkSpace_ makes PrinterUpdate_Bin2 compare the printer's remaining capacity with the file
    // size before entering the mode; setCheckSpace can change it after construction.
    checkSpace_ = true;
}

std::string DownloadConfigBase::getFileName()
{
    return mylib::GetFileName(path_, false);
}

std::string DownloadConfigBase::readFile()
{
    return DownloadBase::readFile();
}

bool DownloadConfigBase::exitMode()
{
    return true;
}

void DownloadConfigBase::download()
{
    // Modes other than 3 and 4 transfer nothing here and set no status.
    if (mode_ == 3)
        PrinterUpdate_Bin2();
    else if (mode_ == 4)
        PrinterUpdate_Bin(mylib::HexToBytes(kFilePrefix));
}

bool DownloadConfigBase::alreadyStored(const std::string& category, const std::string& name)
{
    // An empty answer, meaning nothing was read, counts as "not stored", so the download goes
    // ahead.
    const std::string answer = printer().readValCommandEOF(category, kListTries, kListWaitMs);
    if (answer.empty())
        return false;
    for (const std::string& item : mylib::SplitString(answer, ",", true)) {
        // Items carry a two-character prefix; one too short to have it (or
        // the list's final zero byte) names nothing.
        if (item.size() < 2 || item[0] == '\0')
            continue;
        // Searches from index 2, past the prefix, and matches the name anywhere in the rest of the
        // item, so for name "a.lbl" both "R_a.lbl" and "E_xa.lbl" count as the file.
        if (item.find(name, 2) != std::string::npos) {
            LogError("printerid(%s), download %s failed. The file already exists!", printerId(),
                     category);
            // enterMode returns false right after this without reporting another status, so this
            // code is the request's outcome.
            storeStatus(ERROR_CUSTOM_FILE_ALREADY_EXIST);
            return true;
        }
    }
    return false;
}

bool DownloadConfigBase::enterMode()
{
    const std::string name = getFileName();
    // Only mode 3 checks for an existing file; mode 4 announces the file without looking.
    if (mode_ == 3 && alreadyStored(category_, name))
        return false;
    // storedName_ is set before the attempts so both announcements use the name that was checked.
    storedName_ = name;
    // There are two attempts. An answer without OK, or a throw from the printer or from
    // textFileSize, falls through to the next attempt; after both fail, the enter-mode failure is
    // reported.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (cancelled()) {
            reportStatus(DownloadCancel);
            return false;
        }
        try {
            // Stale input is dropped so that the answer read below belongs to this announcement.
            printer().drainInput();
            std::string answer;
            if (mode_ == 3) {
                sendItemCommand("download", category_, namePrefix() + storedName_);
                mylib::SleepMs(kAnswerPauseMs);
                // A nonzero result leaves answer empty, which counts as no OK.
                if (printer().clearAndReadDataFull(2, kAnswerTries) == 0)
                    answer = printer().getReadBuffer();
            } else if (mode_ == 4) {
                // For a 120-byte file a.lbl in category labels this builds "len:
                // 120;type:labels;name:a.lbl". Unlike the mode 3 command, the category is sent as
                // given, not lower-cased, and without the E_/R_ prefix.
                const std::string info = "len: " + std::to_string(textFileSize(path_)) +
                                         ";type:" + category_ + ";name:" + storedName_;
                printer().setValCommand("file_info", info);
                mylib::SleepMs(kAnswerPauseMs);
                if (printer().clearAndReadDataEOF(kAnswerTries) == 0)
                    answer = printer().getReadBuffer();
            } else {
                // Any other mode needs no announcement and enters at once.
                return true;
            }
            // OK anywhere in the answer is enough, not only at its start.
            if (answer.find("OK") != std::string::npos)
                return true;
        } catch (...) {
            // A failed attempt; the next one starts afresh.
        }
    }
    reportStatus(DownloadEnterModeFailed);
    return false;
}

void DownloadConfigBase::sendItemCommand(const std::string& verb, const std::string& category,
                                         const std::string& name)
{
    // Builds "verb" "category" "name" with each word in double quotes and the category
    // lower-cased, e.g. "delete" "labels" "R_a.lbl".
    printer().doCommand("\"" + verb + "\" \"" + lower(category) + "\" \"" + name + "\"");
}

void DownloadConfigBase::getFileList()
{
    // With no printer object or a closed connection, the call returns quietly and leaves the
    // status unchanged.
    if (getPrinter() == nullptr || !printer().isOpen())
        return;
    // The list is not kept; only an empty answer matters, and it is stored as a failure.
    const std::string answer = printer().readValCommandEOF(category_, 10, 0);
    if (answer.empty())
        storeStatus(ERROR_FAILED);
}

void DownloadConfigBase::DeleteItem(const std::string& name)
{
    if (getPrinter() == nullptr || !printer().isOpen())
        return;
    if (name.empty()) {
        storeStatus(ERROR_FAILED);
        return;
    }
    sendItemCommand("delete", category_, namePrefix() + name);
    // Up to 10 rounds of a 200 ms pause and a read. An answer starting with OK refreshes the list
    // and returns; one starting with NG ends the rounds early; anything else, including nothing,
    // waits another round.
    for (int round = 0; round < 10; ++round) {
        mylib::SleepMs(kAnswerPauseMs);
        printer().clearAndReadDataExist(10);
        const std::string answer = printer().getReadBuffer();
        if (answer.size() >= 2 && answer.compare(0, 2, "OK") == 0) {
            getFileList();
            return;
        }
        if (answer.size() >= 2 && answer.compare(0, 2, "NG") == 0)
            break;
    }
    // Reached after NG or after 10 rounds without OK.
    LogError("printerid(%s), DeleteItem %s failed.", printerId(), category_);
    storeStatus(ERROR_FAILED);
}

void DownloadConfigBase::deleteItems(const std::vector<std::string>& names)
{
    if (getPrinter() == nullptr || !printer().isOpen())
        return;
    // All deletes go out back to back and no answer is read, so no failure for a single name is
    // ever reported.
    for (const std::string& name : names)
        sendItemCommand("delete", category_, namePrefix() + name);
    // One 200 ms pause per name, e.g. 1 s for five names, before the list is read once.
    for (std::size_t i = 0; i < names.size(); ++i)
        mylib::SleepMs(kAnswerPauseMs);
    getFileList();
}

void DownloadConfigBase::printItem(const std::string& name)
{
    if (getPrinter() == nullptr || !printer().isOpen())
        return;
    if (name.empty()) {
        storeStatus(ERROR_FAILED);
        return;
    }
    // Only sends the command; no answer is read and success leaves the status untouched.
    sendItemCommand("print", category_, namePrefix() + name);
}

}  // namespace ZeltCommon
