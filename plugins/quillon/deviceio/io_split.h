// In-place splitting of delimited text (legacy port strings).
#pragma once

// Flags of io_split and io_next_token.
enum {
    IO_SPLIT_SKIP_LEADING_BLANKS = 1,   // blanks at the start of a field are skipped
    IO_SPLIT_TRIM_TRAILING_BLANKS = 2,  // blanks at the end of a field are cut off
};

// One field: terminates the field that starts at *cursor in place, moves
// *cursor past its delimiter (or to the end of the text) and returns the
// field's start.
char* io_next_token(char** cursor, char delimiter, int flags);

// Splits text in place into at most max fields. A single delimiter at the
// start is skipped, and a trailing delimiter does not start an empty last
// field. Returns -1 when max is below 1; -2 when max fields were taken and
// text remains (*consumed then is the offset where splitting stopped);
// otherwise 0 with *consumed = the text's length. *count = fields taken.
int io_split(char* text, char delimiter, int flags, char** fields, int max, int* count, int* consumed);
