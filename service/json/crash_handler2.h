/* libobs' crash-handler registration with one more callback: the extra
 * exception callback, which the unhandled-exception filter calls with the
 * exception pointers before it builds the crash report (the service program
 * writes its minidump there). Exported by Tarnwick under its plain name. */
#pragma once

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

struct _EXCEPTION_POINTERS;
typedef int (*crash_exception_callback)(struct _EXCEPTION_POINTERS *pointers);

/* Stores handler and param as base_set_crash_handler does, and callback. */
__declspec(dllexport) void base_set_crash_handler2(void (*handler)(const char *, va_list, void *),
						    void *param, crash_exception_callback callback);

/* The stored extra callback, or null. */
crash_exception_callback base_get_crash_callback(void);

#ifdef __cplusplus
}
#endif
