#pragma once

#include <fstream>
#include <string>

namespace mylib {

// The file end of a log manager: where its log file lies, what it is called,
// and the appending of each line.
//
// The file is chosen once, at the first successful Open: its name carries
// the date and hour of that moment and every later line goes into it, whatever
// the time. Several processes may write the same file at once (no sharing
// restriction; every write lands at the end).
//
// No lock of its own: the log manager sets it up on the thread that starts
// logging, writes only from its one writer thread and closes it after that
// thread has stopped.
class myLogFile {
public:
    myLogFile();
    // Flushes and closes the file.
    ~myLogFile();

    myLogFile(const myLogFile&) = delete;
    myLogFile& operator=(const myLogFile&) = delete;

    // Log directory: base (or, when empty, the executable's directory with
    // "/" separators) + "\log\" + the executable's name without extension +
    // "\". Creates it level by level; a failure shows only as a failing Open.
    void SetDirectory(std::string base);

    // Takes effect at the next Open that actually opens a file.
    void SetPrefix(std::string prefix);

    // prefix + "_" + "YYYY-MM-DD_H.log" for the current local time (hour
    // without a leading zero); without a prefix only the date part.
    std::string MakeFileName() const;

    // Opens directory + MakeFileName() for appending in text mode (line ends
    // stored as CR LF), creating the file when needed. An open file is kept
    // as it is. True when the file is open afterwards.
    bool Open();

    // Writes and flushes the text when the file is open; otherwise nothing.
    void Write(std::string text);

    // Flushes and closes the file when it is open.
    void Close();

    // The name the last Open on a closed file chose (also when it failed).
    const std::string& FileName() const { return fileName_; }

private:
    std::string directory_;
    std::string prefix_;
    std::string fileName_;
    std::fstream stream_;
};

}  // namespace mylib
