// The file name part of a "FileDownLoad" request that carries its file's
// bytes: they are written beneath the library's temporary directory, and
// the name must not lead anywhere else.
#pragma once

#include <string>

namespace plugin {

// True for a relative name that stays inside the directory it is joined
// to: not empty; no drive letter or other ":"; no leading "/" or "\" (an
// absolute or UNC path, or a device path); no part that is empty, made of
// dots and blanks only ("..", "."), or ends in a dot or blank (Windows
// drops those, so such a part could name another); no device name (CON,
// PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with any extension); no
// control character or any of < > " | ? *.
bool isTempFileName(const std::string& name);

}  // namespace plugin
