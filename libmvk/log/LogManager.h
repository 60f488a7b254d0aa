#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "libmvk/error/RecursiveLock.h"
#include "libmvk/log/ILog.h"
#include "libmvk/log/LogFile.h"
#include "libmvk/log/LogLevel.h"
#include "libmvk/thread/ThreadPool.h"

// Encodings of log text for myLogManager::SetSourceEncoding and
// SetTargetEncoding. Other values convert nothing.
enum TextEncoding {
    EncodingGbk = 0,   // ANSI code page 936
    EncodingUtf8 = 2,
};

// One line on its way from myLogManager::Log to myLogManager::FormatLine.
struct LogRecord {
    int level;
    std::string message;
    std::string tag;
    std::string threadId;
};

// The log manager of a deliverable: any thread hands it lines; the calling
// thread filters them by level and formats them completely; one writer
// thread appends them to the deliverable's log file and, when console echo
// is on, shows each on standard output (followed by an empty line) under the
// console lock.
//
// Each deliverable has exactly one, the object `theLogManager` that the log
// templates (LogTemplates.h) write to; see there how it is defined.
//
// Life cycle: constructed with threshold LLOFF and no writer thread, so every
// line is dropped; Start opens the file (once per object: the file stays open
// across Stop and Start) and starts the writer; Stop ends the writer and
// drops the lines still queued; the destructor stops and closes the file.
// Nothing is ever reported to those who log: lines that are filtered, that
// come without a writer or that the file cannot take are dropped silently.
class myLogManager : public ILog {
public:
    // Also builds the console locks, so they exist from load on.
    explicit myLogManager(bool consoleEcho);
    ~myLogManager() override;

    myLogManager(const myLogManager&) = delete;
    myLogManager& operator=(const myLogManager&) = delete;

    // Lines below the threshold are dropped. No range check.
    void SetLevel(int level) override;
    // True when Log would drop a line of this level at once (below the
    // threshold, or a level without a name). Lets those who log skip
    // building a message nobody can see.
    bool Drops(int level) const;
    // Formats the line on the calling thread and queues it for the writer.
    // Levels outside 0 to 9 have no name and are dropped.
    void Log(int level, std::string tag, std::string message) override;
    // Writer thread only: the file, then the console echo.
    void WriteLine(std::string line) override;

    // Opens the log file in the default log directory (a failure only means
    // the file gets nothing) and starts the one writer thread, unless it
    // runs. Throws std::bad_alloc when the writer cannot be created.
    void Start();
    // Waits for the line being written, then ends the writer thread; lines
    // still queued are lost. The file stays open.
    void Stop();
    // Waits until every line queued before the call has been written, at
    // most timeoutMs; true when they have. A program calls it before it
    // ends, as Stop (and the destructor) drop the lines still queued.
    bool Flush(int timeoutMs);

    // For a shared library whose process is ending (DLL_PROCESS_DETACH with
    // the process terminating): the writer thread has been killed with every
    // other thread, and joining it may never return, so it is left instead;
    // the destructor then has nothing to join.
    void AbandonAtProcessEnd();
    // Takes effect when the file is next opened.
    void SetFileNamePrefix(std::string prefix);
    // TextEncoding values. A GBK source with a UTF-8 target (or the reverse)
    // converts every message; text that cannot be converted becomes empty.
    void SetSourceEncoding(int encoding);
    void SetTargetEncoding(int encoding);

private:
    // "[MM/DD/YYYY hh:mm:ss.mmm]  Thread Id: <id>, <tag><level name>:<message>\n"
    std::string FormatLine(LogRecord& record);
    void Post(std::string line);

    std::string baseDirectory_;
    mylib::myLogFile file_;
    std::shared_ptr<mylib::ThreadPool> writer_;
    mylib::RecursiveLock lock_;  // guards writer_
    // Set during start-up and read by every logging thread.
    std::atomic<int> threshold_;
    std::atomic<int> sourceEncoding_;
    std::atomic<int> targetEncoding_;
    const bool consoleEcho_;
};
