// The plug-in's method table: method name -> handler.
//
// Built when the library is loaded and never changed, so it is read without
// a lock. Names compare byte by byte (case and blanks count); iterating the
// map gives them in byte order, which "show interfaces" lists.
#pragma once

#include <map>
#include <string>

#include "plugins/quillon/plugin/PluginValue.h"

// A handler takes the request node by value (its members stay shared with
// the host's tree) and the reply bound to the host's gSOAP context.
using FuncHandler = int (*)(value request, value* response);

extern const std::map<std::string, FuncHandler> funcMap;
