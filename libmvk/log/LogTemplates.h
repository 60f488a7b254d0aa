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
// before the level test; a formatting exception reaches the caller.
template <typename... Args>
void LogError(std::string format, Args... args)
{
    theLogManager.Log(LLError, "", log_detail::MessageText(std::move(format), args...));
}

template <typename... Args>
void LogWarning(std::string format, Args... args)
{
    theLogManager.Log(LLWarnings, "", log_detail::MessageText(std::move(format), args...));
}

template <typename... Args>
void LogInfo(std::string format, Args... args)
{
    theLogManager.Log(LLInfo, "", log_detail::MessageText(std::move(format), args...));
}
