// Reading request members of a gSOAP value tree.
//
// Every reading of a member by name goes through the tree's own member
// access, which appends a missing member (empty) to the object, so callers
// test presence first where that matters.
#pragma once

#include <cstdint>
#include <string>

#include "plugins/quillon/plugin/PluginValue.h"

namespace plugin {

// A text: itself; a boolean: "true"/"false"; a number: its decimal text as
// the tree prints it; a value without content: "null"; an object or array:
// "".
std::string textOf(const value& v);
// A number: its value (a real truncated toward zero, wider numbers cut to
// their low bits); a boolean: 0 or 1; otherwise the leading decimal integer
// of its text, 0 when there is none.
int intOf(const value& v);
std::int64_t int64Of(const value& v);
// A number: its value; a boolean: 0 or 1; otherwise its text read as a real
// number, 0 when it is none.
double realOf(const value& v);
// True only for a JSON true.
bool truthOf(const value& v);

// The length of a text member without copying it (0 for other kinds).
std::size_t textLengthOf(const value& v);

// Whether the request has "params" holding the member name.
bool hasParam(value& request, const char* name);
// The member name of "params" (appended empty when missing).
value& paramOf(value& request, const char* name);

}  // namespace plugin
