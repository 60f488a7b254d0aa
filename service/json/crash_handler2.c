/*
 * Keeps the extra exception callback in a file-level variable beside libobs' own handler
 * registration, for the filter to read back later.
 */
#include "crash_handler2.h"

#include "util/base.h"

static crash_exception_callback exception_callback = NULL;

void base_set_crash_handler2(void (*handler)(const char *, va_list, void *), void *param,
			     crash_exception_callback callback)
{
	base_set_crash_handler(handler, param);
	exception_callback = callback;
}

crash_exception_callback base_get_crash_callback(void)
{
	return exception_callback;
}
