// The plug-in entry: finds the request's method in the table and runs it on
// the caller's thread.
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/include/qz_plugin.h"
#include "plugins/quillon/plugin/FuncMap.h"
#include "plugins/quillon/plugin/ValueConversions.h"

namespace {

// No method of the request's name; the reply is not touched.
constexpr int kUnknownMethod = 604;

}  // namespace

extern "C" int QZ_PLUGIN_CALL metaCall(value request, value* response)
{
    const std::string name = plugin::textOf(request["funcname"]);
    const auto found = funcMap.find(name);
    if (found == funcMap.end())
        return kUnknownMethod;
    try {
        return found->second(request, response);
    } catch (...) {
        // The host decides what an exception means; the log says where it
        // came from.
        LogError("%s execute exception...", name);
        throw;
    }
}
