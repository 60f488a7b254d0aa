// What the plug-in tests share: a gSOAP context as a host makes it, JSON text
// in and out, and a call of metaCall with a request written as JSON.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "json.h"
#include "soapH.h"

namespace plugintest {

// One host context; everything parsed or replied in it dies with it.
class HostContext {
public:
    HostContext() : ctx_(soap_new1(SOAP_C_UTFSTRING | SOAP_ENC_PLAIN)) {}
    ~HostContext()
    {
        soap_destroy(ctx_);
        soap_end(ctx_);
        soap_free(ctx_);
    }
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;

    struct soap* get() const { return ctx_; }

    value parse(const std::string& text) const
    {
        value v(ctx_);
        std::istringstream in(text);
        ctx_->is = &in;
        const int rc = json_read(ctx_, v);
        ctx_->is = nullptr;
        EXPECT_EQ(SOAP_OK, rc) << "test request is not JSON: " << text;
        return v;
    }

    std::string write(const value& v) const
    {
        std::ostringstream out;
        ctx_->os = &out;
        json_write(ctx_, v);
        ctx_->os = nullptr;
        return out.str();
    }

private:
    struct soap* ctx_;
};

// A request's text member, or "(absent)".
inline std::string text(value& object, const char* name)
{
    if (!object.has(name))
        return "(absent)";
    const char* s = object[name];
    return s != nullptr ? s : "";
}

inline int integer(value& object, const char* name)
{
    return object.has(name) ? static_cast<int>(object[name]) : -999999;
}

// A request to the test printer: "taskid" t, the printer id, the method
// and its "params" given as JSON object text.
inline std::string request(const std::string& method, const std::string& printerId,
                           const std::string& params = "")
{
    std::string text = R"({"taskid":"t","printerid":")" + printerId + R"(","funcname":")" + method + "\"";
    if (!params.empty())
        text += ",\"params\":" + params;
    return text + "}";
}

}  // namespace plugintest
