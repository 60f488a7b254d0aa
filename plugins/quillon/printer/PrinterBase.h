// A printer's identity texts and the snapshot that lists read.
#pragma once

#include <atomic>
#include <string>

#include "plugins/quillon/printer/ExclusiveBase.h"

// One open printer as a list shows it; a copy, taken at one moment.
struct PrinterInfo {
    std::string id;
    int state = 0;
    std::string model;
    std::string desc;
    std::string vidpid;
    std::string sn;
};

class PrinterBase : public ExclusiveBase {
public:
    PrinterBase() = default;
    ~PrinterBase() override = default;

    // A consistent copy of id, state, model, desc, vidpid and sn. It does not
    // wait for the use lock: a printer held by a long write is listed at once
    // (as working), and a list taken under the registry lock can never wait
    // for a close that needs the registry lock to finish.
    PrinterInfo getInfo() const;
    // model + "," + desc
    std::string getDescription() const;

    // True while a close of this printer runs: it is about to leave the
    // registry, and an open must not hand it out as already open.
    bool closing() const { return closing_.load(); }

    std::string model() const;
    std::string desc() const;
    std::string vidpid() const;
    std::string sn() const;

protected:
    void setIdentity(const std::string& model, const std::string& desc, const std::string& vidpid,
                     const std::string& sn);
    void setDesc(const std::string& desc);
    void setClosing(bool closing) { closing_.store(closing); }

private:
    std::atomic<bool> closing_{false};
    std::string model_;
    std::string desc_;
    std::string vidpid_;
    std::string sn_;
};
