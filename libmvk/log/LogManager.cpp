#include "libmvk/log/LogManager.h"

#include <new>

#include <future>
#include <memory>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "libmvk/error/ScopedLock.h"
#include "libmvk/log/ConsoleLock.h"
#include "libmvk/text/TextEncoding.h"
#include "libmvk/util/CurrentThread.h"

namespace {

// "[MM/DD/YYYY hh:mm:ss.mmm]  " in local time. Seconds and milliseconds come
// from one reading of the clock, so they never disagree at a second's edge.
std::string TimeStampHead()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_s(&local, &seconds);
    char head[64];
    std::snprintf(head, sizeof head, "[%02d/%02d/%04d %02d:%02d:%02d.%03d]  ", local.tm_mon + 1,
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  millis);
    return head;
}

}  // namespace

myLogManager::myLogManager(bool consoleEcho)
    : threshold_(LLOFF),
      sourceEncoding_(EncodingGbk),
      targetEncoding_(EncodingGbk),
      consoleEcho_(consoleEcho)
{
    mylib::InitConsoleLocks();
}

myLogManager::~myLogManager()
{
    Stop();
}

void myLogManager::SetLevel(int level)
{
    threshold_ = level;
}

bool myLogManager::Drops(int level) const
{
    return level < threshold_ || level < 0 || level >= LogLevelCount;
}

void myLogManager::Log(int level, std::string tag, std::string message)
{
    if (Drops(level))
        return;
    {
        mylib::ScopedLock hold(lock_);
        if (!writer_)
            return;
    }
    LogRecord record{level, std::move(message), std::move(tag), mylib::GetCurrentThreadIdText()};
    Post(FormatLine(record));
}

std::string myLogManager::FormatLine(LogRecord& record)
{
    std::string line = TimeStampHead();
    if (sourceEncoding_ == EncodingGbk && targetEncoding_ == EncodingUtf8)
        record.message = mylib::GbkToUtf8(record.message);
    else if (sourceEncoding_ == EncodingUtf8 && targetEncoding_ == EncodingGbk)
        record.message = mylib::Utf8ToGbk(record.message);
    line += "Thread Id: ";
    line += record.threadId;
    line += ", ";
    line += record.tag;
    line += LogLevelNames[record.level];
    line += ":";
    line += record.message;
    line += "\n";
    return line;
}

void myLogManager::Post(std::string line)
{
    mylib::ScopedLock hold(lock_);
    if (writer_)
        writer_->AddTask(&myLogManager::WriteLine, this, std::move(line));
}

void myLogManager::WriteLine(std::string line)
{
    file_.Write(line);
    if (!consoleEcho_)
        return;
    mylib::ConsoleGuard console;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void myLogManager::Start()
{
    file_.SetDirectory(baseDirectory_);
    file_.Open();
    mylib::ScopedLock hold(lock_);
    if (writer_)
        return;
    writer_ = std::make_shared<mylib::ThreadPool>();
    writer_->Start(1);
}

void myLogManager::Stop()
{
    std::shared_ptr<mylib::ThreadPool> writer;
    {
        mylib::ScopedLock hold(lock_);
        writer.swap(writer_);
    }
    // The only reference: destroying the pool joins the writer thread after
    // its current line and drops the queued ones. It is joined outside the
    // lock: the writer may wait for the console, and a thread that holds the
    // console and logs meanwhile must find the writer gone, not wait here.
    writer.reset();
}

bool myLogManager::Flush(int timeoutMs)
{
    auto written = std::make_shared<std::promise<void>>();
    std::future<void> done = written->get_future();
    {
        mylib::ScopedLock hold(lock_);
        if (!writer_)
            return true;
        // One writer takes lines in order: when this runs, the earlier
        // lines are in the file.
        writer_->PushTask([written] { written->set_value(); });
    }
    return done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void myLogManager::AbandonAtProcessEnd()
{
    // The process's other threads are gone and may have died holding any
    // lock, the heap's included: take none, allocate nothing. The pool is
    // parked in static storage that is never destroyed, so no join runs.
    alignas(std::shared_ptr<mylib::ThreadPool>) static unsigned char parking[sizeof(
        std::shared_ptr<mylib::ThreadPool>)];
    new (parking) std::shared_ptr<mylib::ThreadPool>(std::move(writer_));
}

void myLogManager::SetFileNamePrefix(std::string prefix)
{
    file_.SetPrefix(std::move(prefix));
}

void myLogManager::SetSourceEncoding(int encoding)
{
    sourceEncoding_ = encoding;
}

void myLogManager::SetTargetEncoding(int encoding)
{
    targetEncoding_ = encoding;
}
