/*
 * Reads and builds cJSON number items through their numberkind and valueint64 members, so a 64-bit
 * whole number keeps its exact value beside the rounded double.
 */
#include "cJSON_LongLong.h"

#include <string.h>

int CJSON_STDCALL cJSON_Get_LongLong(const cJSON *object, const char *name, long long *value)
{
	const cJSON *item;

	if (value == NULL)
		return -1;
	item = cJSON_GetObjectItem(object, name);
	/* A number read with a fraction or made by cJSON_CreateNumber has another numberkind and is
	   refused rather than rounded. */
	if (item == NULL || item->numberkind != cJSON_NumberInt64)
		return -1;
	*value = item->valueint64;
	return 0;
}

cJSON *CJSON_STDCALL cJSON_CreateLongLong(long long number)
{
	cJSON *item = (cJSON *)cJSON_malloc(sizeof(cJSON));

	if (item == NULL)
		return NULL;
	memset(item, 0, sizeof(cJSON));
	item->type = cJSON_Number;
	item->valuedouble = (double)number;
	item->numberkind = cJSON_NumberInt64;
	item->valueint64 = number;
	return item;
}

cJSON *CJSON_STDCALL cJSON_AddLongLongToObject(cJSON *object, const char *name, long long number)
{
	cJSON *item = cJSON_CreateLongLong(number);

	/* The item is made before the checks, so every failing path deletes it and nothing leaks. */
	if (object == NULL || name == NULL || item == NULL || object == item ||
	    !cJSON_AddItemToObject(object, name, item)) {
		cJSON_Delete(item);
		return NULL;
	}
	return item;
}
