// Reading a reply framed by a start and an end marker byte from a port.
#pragma once

#include <cstdint>

#include "zelt_io.h"

// Polls the port with readexist up to tries times (at least once, a
// negative count as 0), pausing delayMs between polls when both are not 0.
// Bytes after the start marker (all bytes when start is null) are stored at
// buffer[offset] onward, the end marker included as the last one; *done is
// the count stored. The room, size - offset, must be at least 1.
// Result: 0 when the end marker came or end is null; -332 when it never
// came; -2 when the reply did not fit the room (the bytes that fit are
// kept, and once the start marker is behind, nothing beyond them is taken
// from the port, so the next read goes on with the next byte; a USB port is
// then asked for whole 64-byte packets only, which may leave the last few
// bytes of the room empty); a port error other than a time-out ends the
// polls and is returned.
int printer_read_marked_ex(zelt_io_port* port, char* buffer, int offset, int size,
                           const char* start, const char* end, int* done, int tries,
                           std::int64_t delayMs);
