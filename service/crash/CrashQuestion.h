#pragma once

#include <string>

// Asks whether to copy the crash report to the clipboard (a task-modal
// message box with Yes and No, captioned "Taviro has crashed!"). True for
// Yes. Blocks until answered.
bool AskToCopyCrashReport(const std::string& programName);

// Puts text, with its terminating zero byte, on the clipboard as CF_TEXT.
void CopyToClipboard(const std::string& text);
