// Result codes to message texts: library codes (0 and below) from the
// table, Windows error codes (above 0) from the system.
#include "plugins/quillon/deviceio/io_error_text.h"

#include "zelt_io.h"

#include <string.h>
#include <windows.h>

namespace {

const DWORD kSystemMessageFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
// The table's texts are code page 936 bytes; converting them from that code
// page gives the right characters whatever the system's ANSI code page is.
const UINT kTableCodePage = 936;
const int kWorkSize = 255;

// Language 0 means the user's language for table texts, so that a Chinese
// Windows user gets Chinese texts by default.
int resolve_language(int code, int language)
{
    if (language == 0 && code <= 0)
        return PRIMARYLANGID(GetUserDefaultLangID()) & 0x3ff;
    return language;
}

DWORD system_language(int language)
{
    return MAKELANGID(static_cast<WORD>(language), SUBLANG_DEFAULT);
}

// The text of any code into out (room characters): codes below 1 from the
// table, others from the system in the given language. 0, -2 (wide room too
// small) or the system's error when it has no message for the code.
int io_format_error_a(int code, char* out, int room, int language)
{
    if (code < 1)
        return io_error_text(code, out, room, language, nullptr);
    const DWORD written = FormatMessageA(kSystemMessageFlags, nullptr, static_cast<DWORD>(code),
                                         system_language(language), out, static_cast<DWORD>(room),
                                         nullptr);
    if (written == 0) {
        const DWORD error = GetLastError();
        memset(out, 0, static_cast<size_t>(room));
        return static_cast<int>(error);
    }
    return ZELT_IO_OK;
}

// Converts a table text to UTF-16 without a terminator; -2 when it needs
// more than room characters.
int io_to_wide(const char* text, wchar_t* out, int room)
{
    const int count = static_cast<int>(strlen(text));
    if (count == 0)
        return ZELT_IO_OK;
    const int needed = MultiByteToWideChar(kTableCodePage, 0, text, count, nullptr, 0);
    if (needed <= 0)
        return static_cast<int>(GetLastError());
    if (needed > room)
        return ZELT_IO_ERR_BUFFER;
    MultiByteToWideChar(kTableCodePage, 0, text, count, out, room);
    return ZELT_IO_OK;
}

int io_format_error_w(int code, wchar_t* out, int room, int language)
{
    if (code < 1) {
        char work[kWorkSize] = {};
        io_error_text(code, work, sizeof work, language, nullptr);
        return io_to_wide(work, out, room);
    }
    const DWORD written = FormatMessageW(kSystemMessageFlags, nullptr, static_cast<DWORD>(code),
                                         system_language(language), out, static_cast<DWORD>(room),
                                         nullptr);
    if (written == 0) {
        const DWORD error = GetLastError();
        memset(out, 0, static_cast<size_t>(room) * sizeof *out);
        return static_cast<int>(error);
    }
    return ZELT_IO_OK;
}

}  // namespace

extern "C" {

int ZELT_CALL zelt_format_error_ansi(int code, int language, char* buffer, int offset, int size)
{
    if (buffer == nullptr || offset < 0 || size < offset)
        return ZELT_IO_ERR_PARAM;
    char* out = buffer + offset;
    const int room = size - offset;
    memset(out, 0, static_cast<size_t>(room));
    return io_format_error_a(code, out, room, resolve_language(code, language));
}

int ZELT_CALL zelt_format_error_wchar(int code, int language, wchar_t* buffer, int offset, int size)
{
    if (buffer == nullptr || offset < 0 || size < offset)
        return ZELT_IO_ERR_PARAM;
    // offset and size count bytes.
    wchar_t* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(buffer) + offset);
    const int room = (size - offset) / 2;
    memset(out, 0, static_cast<size_t>(room) * sizeof *out);
    return io_format_error_w(code, out, room, resolve_language(code, language));
}

int ZELT_CALL zelt_io_format_error(int code, char* buffer, int offset, int size)
{
    return zelt_format_error_ansi(code, 0, buffer, offset, size);
}

}  // extern "C"
