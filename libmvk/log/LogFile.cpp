#include "libmvk/log/LogFile.h"

#include <utility>

#include "libmvk/text/FormatString.h"
#include "libmvk/util/Files.h"
#include "libmvk/util/Paths.h"
#include "libmvk/util/TimeStampedNames.h"

namespace mylib {

myLogFile::myLogFile() = default;

myLogFile::~myLogFile()
{
    Close();
}

void myLogFile::SetDirectory(std::string base)
{
    directory_ = base.empty() ? GetExeDirectory(false) : std::move(base);
    directory_ += "\\log\\";
    directory_ += GetExeName(true);
    CreateDirectories(directory_, true);
    directory_ += "\\";
}

void myLogFile::SetPrefix(std::string prefix)
{
    prefix_ = std::move(prefix);
}

std::string myLogFile::MakeFileName() const
{
    const std::string dateHour = MakeDateHourName("log", true);
    if (prefix_.empty())
        return dateHour;
    return FormatString("%s_%s", prefix_, dateHour);
}

bool myLogFile::Open()
{
    if (stream_.is_open())
        return true;
    fileName_ = MakeFileName();
    // The C run time opens files without any sharing restriction, so other
    // processes may read and append meanwhile. Lines are 8-bit GBK text that
    // must reach the file byte for byte; a char stream converts nothing, so
    // the stream keeps the classic locale instead of code page 936.
    stream_.open(directory_ + fileName_, std::ios::in | std::ios::out | std::ios::app);
    return stream_.is_open();
}

void myLogFile::Write(std::string text)
{
    if (!stream_.is_open())
        return;
    stream_ << text;
    stream_.flush();
}

void myLogFile::Close()
{
    if (stream_.is_open())
        stream_.close();
}

}  // namespace mylib
