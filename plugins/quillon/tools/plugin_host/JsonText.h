// JSON text <-> gSOAP value trees, in a context the caller owns.
#pragma once

#include <string>

#include "soapH.h"

// A context as the plug-in contract asks for: UTF-8 texts, plain JSON.
struct soap* newJsonContext();
// Frees everything allocated in the context and the context itself.
void deleteJsonContext(struct soap* ctx);

// Parses text into target; false (and error set) for text that is not one
// JSON value.
bool readJson(struct soap* ctx, const std::string& text, value& target, std::string& error);
// The value as one line of JSON.
std::string writeJson(struct soap* ctx, const value& v);
