#pragma once

// Levels of log lines, 0 to 9. The system logs at LLError (LogError),
// LLWarnings (LogWarning) and LLInfo (LogInfo); a threshold of LLOFF lets
// only lines of level LLOFF through.
enum LogLevel {
    LLAll = 0,
    LLDebug = 1,
    LLWarnings = 2,
    LLError = 3,
    LLCritical = 4,
    LLFatal = 5,
    LLTraceIn = 6,
    LLTraceOut = 7,
    LLInfo = 8,
    LLOFF = 9,
};

constexpr int LogLevelCount = 10;

// The level names as they appear in every log line, indexed by level. The
// trailing tabs are part of the names: they line the messages up.
constexpr const char* LogLevelNames[LogLevelCount] = {
    "LLAll\t\t\t",
    "LLDebug\t\t",
    "LLWarnings\t",
    "LLError\t\t",
    "LLCritical\t",
    "LLFatal\t\t",
    "LLTraceIn\t\t",
    "LLTraceOut\t",
    "LLInfo\t\t",
    "LLOFF\t\t\t",
};
