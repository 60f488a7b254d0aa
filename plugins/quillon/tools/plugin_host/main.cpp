// plugin-host: a host of Brevlin.dll's plug-in entry for people and tests.
//
//   plugin-host [--library <Brevlin.dll>] [<request file>]
//
// Reads requests as JSON text, one per line, from the file or from standard
// input, turns each into a gSOAP value in a context of its own, calls
// metaCall and prints one line of JSON per request:
//   {"result":0,"reply":{"taskid":...,"code":0,...}}
//   {"result":604,"reply":null}           no reply was built
//   {"error":"not JSON (gSOAP error 3)"}   the line was not JSON
//   {"exception":"std::bad_alloc"}         metaCall threw
// Blank lines are skipped. Exit code 0, or 2 when the library cannot be used
// or the file cannot be read.
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "JsonText.h"
#include "PluginLibrary.h"

namespace {

std::string runOne(const PluginLibrary& library, const std::string& line)
{
    struct soap* ctx = newJsonContext();
    std::string output;
    value request(ctx);
    value reply(ctx);
    value result(ctx);
    std::string error;
    if (!readJson(ctx, line, request, error)) {
        result["error"] = error;
    } else {
        try {
            const int code = library.metaCall(request, &reply);
            result["result"] = static_cast<_i4>(code);
            result["reply"] = reply;
        } catch (const std::exception& e) {
            result["exception"] = e.what();
        } catch (...) {
            result["exception"] = "unknown exception";
        }
    }
    output = writeJson(ctx, result);
    deleteJsonContext(ctx);
    return output;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string libraryPath = "Brevlin.dll";
    std::string requestFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--library" && i + 1 < argc) {
            libraryPath = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: plugin-host [--library <Brevlin.dll>] [<request file>]\n"
                         "Reads one JSON request per line (standard input without a file),\n"
                         "prints {\"result\":<metaCall result>,\"reply\":<reply>} per request.\n";
            return 0;
        } else {
            requestFile = arg;
        }
    }

    PluginLibrary library(libraryPath);
    if (!library.ok()) {
        std::cerr << "plugin-host: " << library.error() << std::endl;
        return 2;
    }

    std::ifstream file;
    if (!requestFile.empty()) {
        file.open(requestFile, std::ios::binary);
        if (!file) {
            std::cerr << "plugin-host: cannot read " << requestFile << std::endl;
            return 2;
        }
    }
    std::istream& in = requestFile.empty() ? std::cin : file;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::cout << runOne(library, line) << std::endl;
    }
    return 0;
}
