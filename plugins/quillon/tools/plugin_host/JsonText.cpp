/*
 * Wraps gSOAP's JSON reader and writer around std::string. Each call points the context's stream
 * at a local string stream only for that call and resets it to null afterwards, so the context
 * never keeps a pointer to a destroyed stream.
 */
#include "JsonText.h"

#include <sstream>

#include "json.h"

struct soap* newJsonContext()
{
    return soap_new1(SOAP_C_UTFSTRING | SOAP_ENC_PLAIN);
}

void deleteJsonContext(struct soap* ctx)
{
    soap_destroy(ctx);
    soap_end(ctx);
    soap_free(ctx);
}

bool readJson(struct soap* ctx, const std::string& text, value& target, std::string& error)
{
    std::istringstream in(text);
    ctx->is = &in;
    const int rc = json_read(ctx, target);
    ctx->is = nullptr;
    if (rc != SOAP_OK) {
        std::ostringstream why;
        why << "not JSON (gSOAP error " << rc << ")";
        error = why.str();
        return false;
    }
    return true;
}

std::string writeJson(struct soap* ctx, const value& v)
{
    std::ostringstream out;
    ctx->os = &out;
    json_write(ctx, v);
    ctx->os = nullptr;
    return out.str();
}
