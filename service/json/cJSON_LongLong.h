/* 64-bit integer members of cJSON items: whole numbers read from JSON text
 * keep their exact value (above 2^53 as well) and are written back digit for
 * digit. Exported by Tarnwick with the standard-call convention of the cJSON
 * API, under the decorated names _cJSON_Get_LongLong@12,
 * _cJSON_CreateLongLong@8 and _cJSON_AddLongLongToObject@16. */
#pragma once

#include "cJSON.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The member's exact 64-bit value into *value and 0; -1 when value is null,
 * the member (looked up without regard to case) is missing, or it holds no
 * 64-bit value (made by cJSON_CreateNumber, or read with a decimal point or
 * an exponent). */
int CJSON_STDCALL cJSON_Get_LongLong(const cJSON *object, const char *name, long long *value);

/* A number item holding number exactly; null when allocation fails. */
cJSON *CJSON_STDCALL cJSON_CreateLongLong(long long number);

/* Adds such an item under a copy of name and returns it; null (nothing
 * added) when object or name is null or the adding fails. */
cJSON *CJSON_STDCALL cJSON_AddLongLongToObject(cJSON *object, const char *name, long long number);

#ifdef __cplusplus
}
#endif
