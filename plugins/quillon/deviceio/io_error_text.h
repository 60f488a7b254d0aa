// Message texts of result codes, English and Chinese.
#pragma once

// The Windows primary language id that selects the Chinese texts.
const int IO_LANGUAGE_CHINESE = 4;

// Copies text with its terminator when both fit in room bytes; otherwise
// copies nothing and returns -2.
int io_copy_error_text(char* out, int room, const char* text);

// The table text of a library code (0 or below) into out: the Chinese text
// (code page 936) for language 4, English for any other value. A text that
// does not fit is not copied. *length = length of what out holds; 0.
int io_error_text(int code, char* out, int room, int language, int* length);
