/*
 * Accessors for a printer's identity texts. Each read and write holds infoLock_ from
 * ExclusiveBase, so a getter returns a copy taken at one moment, and setIdentity replaces all four
 * texts in one step.
 */
#include "plugins/quillon/printer/PrinterBase.h"

#include <mutex>

PrinterInfo PrinterBase::getInfo() const
{
    PrinterInfo info;
    // One hold covers the id and the four texts, so a snapshot never mixes an old id with a new
    // identity.
    std::lock_guard<std::mutex> hold(infoLock_);
    info.id = id_;
    // Read from the atomic, which infoLock_ does not guard, so the state can change right after
    // this copy.
    info.state = state();
    info.model = model_;
    info.desc = desc_;
    info.vidpid = vidpid_;
    info.sn = sn_;
    return info;
}

std::string PrinterBase::getDescription() const
{
    std::lock_guard<std::mutex> hold(infoLock_);
    // Both fields are read under one hold; model "X1" with desc "COM3" gives "X1,COM3".
    return model_ + "," + desc_;
}

std::string PrinterBase::model() const
{
    std::lock_guard<std::mutex> hold(infoLock_);
    return model_;
}

std::string PrinterBase::desc() const
{
    std::lock_guard<std::mutex> hold(infoLock_);
    return desc_;
}

std::string PrinterBase::vidpid() const
{
    std::lock_guard<std::mutex> hold(infoLock_);
    return vidpid_;
}

std::string PrinterBase::sn() const
{
    std::lock_guard<std::mutex> hold(infoLock_);
    return sn_;
}

void PrinterBase::setIdentity(const std::string& model, const std::string& desc,
                              const std::string& vidpid, const std::string& sn)
{
    std::lock_guard<std::mutex> hold(infoLock_);
    model_ = model;
    desc_ = desc;
    vidpid_ = vidpid;
    sn_ = sn;
}

void PrinterBase::setDesc(const std::string& desc)
{
    std::lock_guard<std::mutex> hold(infoLock_);
    desc_ = desc;
}
