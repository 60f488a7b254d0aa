/* libobs util marks its public functions with EXPORT, which means dllexport
 * only for the Windows compiler. Tarnwick exports that API, so the fetched
 * units are built with this header forced in front: EXPORT is dllexport,
 * and exactly the functions the units define are exported. */
#pragma once

#include "util/c99defs.h"

#undef EXPORT
#define EXPORT __declspec(dllexport)
