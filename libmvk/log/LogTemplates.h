#pragma once

#include <string>
#include <utility>

#include "libmvk/log/LogManager.h"
#include "libmvk/text/FormatString.h"

// The one log manager of the deliverable being built. The utility library
// only declares it: each deliverable, and each test program that logs,
// defines it once in one of its own sources, with its console-echo setting:
//
//     myLogManager theLogManager(true);   // Brevlin: echo on; Tarnwick: false
//
// It is then built when the deliverable is loaded (which also builds the
// console locks) and destroyed when it is unloaded. Static objects of the
// deliverable that log from their constructors or destructors must not
// outlive it or be built before it: define them after it in the same source.
extern myLogManager theLogManager;

namespace log_detail {

// With arguments the message is FormatString's text; without, the format is
// the message itself, "%" characters included.
template <typename... Args>
std::string MessageText(std::string format, Args... args)
{
    if constexpr (sizeof...(Args) == 0)
        return format;
    else
        return FormatString(std::move(format), args...);
}

}  // namespace log_detail

// The system's ways to log. The message is formatted on the caller's thread
// before the manager's own level test; a formatting exception reaches the
// caller. A line the threshold drops anyway is not formatted at all:
// nothing of it could be seen.
template <typename... Args>
void LogError(std::string format, Args... args)
{
    if (theLogManager.Drops(LLError))
        return;
    theLogManager.Log(LLError, "", log_detail::MessageText(std::move(format), args...));
}

template <typename... Args>
void LogWarning(std::string format, Args... args)
{
    if (theLogManager.Drops(LLWarnings))
        return;
    theLogManager.Log(LLWarnings, "", log_detail::MessageText(std::move(format), args...));
}

template <typename... Args>
void LogInfo(std::string format, Args... args)
{
    if (theLogManager.Drops(LLInfo))
        return;
    theLogManager.Log(LLInfo, "", log_detail::MessageText(std::move(format), args...));
}
