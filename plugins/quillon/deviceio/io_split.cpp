/*
 * Splits a writable C string into fields in place: io_next_token cuts one field by overwriting its
 * delimiter with a terminator and moving a cursor past it, and io_split calls it until the text
 * ends or the field array is full.
 */
#include "plugins/quillon/deviceio/io_split.h"

#include "zelt_io.h"

#include <string.h>

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

char* io_next_token(char** cursor, char delimiter, int flags)
{
    char* field = *cursor;
    if (flags & IO_SPLIT_SKIP_LEADING_BLANKS) {
        while (is_blank(*field))
            ++field;
    }
    // With a '\0' delimiter the whole rest of the text becomes one field.
    char* end = delimiter != '\0' ? strchr(field, delimiter) : nullptr;
    if (end != nullptr) {
        *end = '\0';
        *cursor = end + 1;
    } else {
        end = field + strlen(field);
        *cursor = end;
    }
    if (flags & IO_SPLIT_TRIM_TRAILING_BLANKS) {
        while (end > field && is_blank(end[-1]))
            *--end = '\0';
    }
    return field;
}

int io_split(char* text, char delimiter, int flags, char** fields, int max, int* count, int* consumed)
{
    if (count != nullptr)
        *count = 0;
    if (max < 1)
        return ZELT_IO_ERR_PARAM;
    if (text == nullptr || fields == nullptr || count == nullptr)
        return ZELT_IO_ERR_PARAM;
    // Measured before splitting, because every cut field ends in a new terminator; ",a,,b" with
    // ',' gives fields "a", "" and "b", and consumed 5.
    const size_t length = strlen(text);
    char* cursor = text;
    if (*cursor == delimiter && delimiter != '\0')
        ++cursor;
    while (*cursor != '\0') {
        // Checked before taking a field, so -2 means text is really left; a trailing delimiter
        // leaves the cursor on '\0' and the loop ends.
        if (*count == max) {
            if (consumed != nullptr)
                *consumed = static_cast<int>(cursor - text);
            return ZELT_IO_ERR_BUFFER;
        }
        fields[(*count)++] = io_next_token(&cursor, delimiter, flags);
    }
    if (consumed != nullptr)
        *consumed = static_cast<int>(length);
    return ZELT_IO_OK;
}
