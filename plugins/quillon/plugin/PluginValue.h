// gSOAP's JSON value tree as the plug-in uses it: struct value and its
// generated helpers (soapH.h, made by scripts/deps-gsoap.sh).
#pragma once

#include "soapH.h"
