/*
 * Shows the crash question and, on Yes, puts the report on the clipboard.
 */
#include "service/crash/CrashQuestion.h"

#include <windows.h>

#include <cstring>

bool AskToCopyCrashReport(const std::string& programName)
{
    const std::string text = "Woops, " + programName +
                             "Taviro has crashed!\n\nWould you like to copy the crash log to the "
                             "clipboard?  (Crash logs will still be saved to the %appdata%\\" +
                             programName + "\\crash directory)";
    return MessageBoxA(nullptr, text.c_str(), "Taviro has crashed!",
                       MB_YESNO | MB_ICONERROR | MB_TASKMODAL) == IDYES;
}

void CopyToClipboard(const std::string& text)
{
    // The extra byte holds the terminating zero copied below.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory)
        return;
    void* data = GlobalLock(memory);
    if (!data) {
        GlobalFree(memory);
        return;
    }
    std::memcpy(data, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return;
    }
    // Clears earlier clipboard contents so that this text is the only data left.
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the memory; it is freed here only on failure.
    if (!SetClipboardData(CF_TEXT, memory))
        GlobalFree(memory);
    CloseClipboard();
}
