#pragma once

#include <string>

// A logger: lines of a level, filtered by a threshold, written one by one.
class ILog {
public:
    virtual ~ILog() = default;
    // Lines of a lower level are dropped.
    virtual void SetLevel(int level) = 0;
    // Called on any thread; tag goes before the level name.
    virtual void Log(int level, std::string tag, std::string message) = 0;
    // Writes one complete line; called on the logger's writer thread.
    virtual void WriteLine(std::string line) = 0;
};
