// "FileDownLoad", "GetProcess" and "FileDownLoadCancle".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/HexText.h"
#include "libmvk/text/StringOperations.h"
#include "libmvk/text/TextEncoding.h"
#include "libmvk/text/TypeConversion.h"
#include "libmvk/util/Files.h"
#include "libmvk/util/Uuid.h"
#include "plugins/quillon/plugin/Handlers.h"
#include "plugins/quillon/plugin/RequestPattern.h"
#include "plugins/quillon/plugin/TempFileName.h"
#include "plugins/quillon/plugin/ValueConversions.h"
#include "plugins/quillon/printer/DownloadOperations.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/LibraryTempFiles.h"

using namespace plugin;

namespace {

// A directory of the request's own beneath the temporary directory. Its name
// is short, as the whole path of a firmware file travels in the 128 bytes of
// a YMODEM header; CreateDirectory fails for a name that exists, so no two
// requests (of this process or another) share one.
std::string makeRequestDirectory()
{
    for (;;) {
        const std::string directory = libraryTempDirectory() + mylib::NewUuidString().substr(0, 8);
        if (::CreateDirectoryA(directory.c_str(), nullptr) || ::GetLastError() != ERROR_ALREADY_EXISTS)
            return directory;
    }
}

// Writes a request's file bytes beneath a directory of this request's own
// inside the temporary directory, keeping the file's name (the printer may
// store it): two requests that name the same file must not read or delete
// each other's bytes. The download's clean-up removes the file and the
// directories it leaves empty. Returns the file's path (code page 936).
std::string writeRequestFile(std::string utf8Name, const std::string& bytes)
{
    std::string directory = makeRequestDirectory();
    // Levels of the name itself; split in UTF-8, where no byte of a
    // character can pass for a separator.
    std::replace(utf8Name.begin(), utf8Name.end(), '\\', '/');
    const std::vector<std::string> parts = mylib::SplitString(utf8Name, "/", false);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        directory += "/" + mylib::Utf8ToGbk(parts[i]);
        mylib::CreateDirectories(directory, false);
    }
    const std::string path = directory + "/" + mylib::Utf8ToGbk(parts.back());
    mylib::WriteWholeFile(path, bytes);
    return path;
}

}  // namespace

int onFileDownLoad(value request, value* response)
{
    RequestIds ids;
    if (!checkPrimary(request, response, ids))
        return ERROR_PARAM;
    if (!checkParams(request, response, ids,
                     {"type", "method", "desc", "path", "reconnectype", "packagesize", "checkspace"}))
        return ERROR_PARAM;
    MVK_MyLambda_1olog complete("printerid(%s) complete.", ids.printerId);
    mylib::MyLambdaGuard guard(&complete);

    const std::string type = textOf(paramOf(request, "type"));
    const std::string method = textOf(paramOf(request, "method"));
    const std::string desc = textOf(paramOf(request, "desc"));
    const std::string utf8Path = textOf(paramOf(request, "path"));
    const std::string packagesize = textOf(paramOf(request, "packagesize"));
    const std::string reconnectype = textOf(paramOf(request, "reconnectype"));
    const int checkspace = intOf(paramOf(request, "checkspace"));
    std::string path = mylib::Utf8ToGbk(utf8Path);
    // The conversion gives nothing for text that is not UTF-8 or has no GBK
    // form: such a path would name another file.
    if (path.empty() && !utf8Path.empty())
        return refuseParam(request, response, ids, "sub parameter path is not UTF-8 text");

    double multiple = 1.0;
    bool mixedwhite = true;
    int halfton = 0;
    bool reserve = false;
    int walign = 0;
    int halign = 0;
    if (hasParam(request, "multiple"))
        multiple = realOf(paramOf(request, "multiple"));
    if (hasParam(request, "mixedwhite"))
        mixedwhite = truthOf(paramOf(request, "mixedwhite"));
    if (hasParam(request, "halfton"))
        halfton = intOf(paramOf(request, "halfton"));
    if (hasParam(request, "reserve"))
        reserve = truthOf(paramOf(request, "reserve"));
    if (hasParam(request, "walign"))
        walign = intOf(paramOf(request, "walign"));
    if (hasParam(request, "halign"))
        halign = intOf(paramOf(request, "halign"));

    if (hasParam(request, "filedata")) {
        // A name that would lead out of the temporary directory writes
        // nothing. Its characters are checked, not its GBK bytes, whose
        // second bytes may equal "|" or "\\".
        if (!isTempFileName(utf8Path))
            return refuseParam(request, response, ids,
                               "sub parameter path leaves the temporary directory");
        if (!checkHexLength(request, response, ids, "filedata"))
            return ERROR_PARAM;
        path = writeRequestFile(utf8Path, mylib::HexToBytes(textOf(paramOf(request, "filedata"))));
    }

    const int code = QZFileDownLoad(ids.taskId, ids.printerId, type, method, path, desc, packagesize,
                                    checkspace, multiple, mixedwhite ? 1 : 0, halfton, reserve, walign,
                                    halign, nullptr, nullptr, false, reconnectype);
    // A download that did not start never deletes its file, and nobody else
    // knows the request's directory: it goes now.
    if (code != 0 && hasParam(request, "filedata")) {
        std::remove(path.c_str());
        removeEmptyTempDirectories(path);
    }
    fillResponse(request, response, code, "", getErrorMessage(code));
    return 0;
}

int onGetProcess(value request, value* response)
{
    int progress = 0;
    int status = 0;
    return replyOperation(
        request, response, {},
        [&](const RequestIds& ids) {
            return QZGetProcess(ids.taskId, ids.printerId, &progress, &status);
        },
        [&](value& reply) {
            value& custom = reply["custom"];
            custom["name"] = "GetProcess";
            custom["value"] = IntToString(progress);
            custom["code"] = static_cast<_i4>(status);
            custom["msg"] = getErrorName(status);
        });
}

int onFileDownLoadCancle(value request, value* response)
{
    return replyOperation(request, response, {}, [](const RequestIds& ids) {
        return QZFileDownLoadCancle(ids.taskId, ids.printerId);
    });
}
