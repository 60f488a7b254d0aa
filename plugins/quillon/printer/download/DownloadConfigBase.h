// Base of the downloaders of files the printer stores under a name in one of
// its categories ("labels", "autoform", "fonts"): the stored name, the check
// that the printer does not hold the file yet, the announcement before the
// transfer, and the transfer of the mode:
//   mode 3 ("file"): "download" command, frame transfer (fill 0x00);
//   mode 4 ("bin"):  "file_info" value, packet transfer behind do "file".
#pragma once

#include <string>
#include <vector>

#include "plugins/quillon/printer/download/DownloadBase.h"

namespace ZeltCommon {

class DownloadConfigBase : public DownloadBase {
public:
    DownloadConfigBase(std::string type, std::string method, std::string path, int mode);

    bool enterMode() override;
    bool exitMode() override;
    std::string readFile() override;
    void download() override;
    // The name the file gets on the printer: the source's file name.
    virtual std::string getFileName();

    // Operations on stored items; no request uses them. The outcome is the
    // status (698 on failure).
    void getFileList();
    void DeleteItem(const std::string& name);
    void deleteItems(const std::vector<std::string>& names);
    void printItem(const std::string& name);

protected:
    // "E_" or "R_", before every stored name the printer sees.
    std::string namePrefix() const { return storageFlag_ != 0 ? "E_" : "R_"; }
    // Whether the printer's list of category names the file (714 if so).
    bool alreadyStored(const std::string& category, const std::string& name);
    // The do line with three quoted words.
    void sendItemCommand(const std::string& verb, const std::string& category,
                         const std::string& name);

    std::string storedName_;
    std::string category_;
    int storageFlag_ = 1;
};

}  // namespace ZeltCommon
