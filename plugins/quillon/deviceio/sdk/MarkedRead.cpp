#include "plugins/quillon/deviceio/sdk/MarkedRead.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A USB port hands out whole packets: asked for fewer bytes than a packet
// holds, it keeps only the packet's last bytes (the stream core's rule for
// small reads).
constexpr int kUsbPacket = 64;

// What the next poll asks the port for. Once part of the room is filled, a
// USB port is asked for whole packets only, so that none of what it takes
// is lost; 0 when the room holds no further request.
int nextRequest(const zelt_io_port* port, bool collecting, int room, int stored) {
    if (!collecting) {
        return room;
    }
    const int rest = room - stored;
    if (stored == 0 || port->type != ZELT_IO_PORT_USB) {
        return rest;
    }
    return rest / kUsbPacket * kUsbPacket;
}

void pause(std::int64_t ms) {
    // INFINITE (0xFFFFFFFF) would never wake up.
    const std::int64_t longest = 0xFFFFFFFE;
    ::Sleep(static_cast<DWORD>(std::min(ms, longest)));
}

}  // namespace

int printer_read_marked_ex(zelt_io_port* port, char* buffer, int offset, int size,
                           const char* start, const char* end, int* done, int tries,
                           std::int64_t delayMs) {
    tries = std::max(tries, 0);
    delayMs = std::max<std::int64_t>(delayMs, 0);
    const int room = size - offset;
    auto* work = static_cast<char*>(std::calloc(static_cast<std::size_t>(room), 1));
    if (work == nullptr) {
        return ZELT_IO_ERR_NO_MEMORY;
    }

    bool collecting = start == nullptr;
    bool found = false;
    bool overflow = false;
    int stored = 0;
    int result = 0;
    int attempt = 0;
    do {
        int received = 0;
        // Once collecting, ask only for what still fits: bytes taken from
        // the port beyond the room would be lost to the next read.
        const int wanted = nextRequest(port, collecting, room, stored);
        if (wanted == 0) {
            overflow = true;
            break;
        }
        result = zelt_io_readexist(port, work, 0, wanted, &received);
        received = std::clamp(received, 0, wanted);
        for (int i = 0; i < received && !found && !overflow; ++i) {
            const char byte = work[i];
            if (!collecting) {
                // The start marker itself is not kept, nor anything before it.
                collecting = byte == *start;
                continue;
            }
            if (stored == room) {
                overflow = true;
                break;
            }
            buffer[offset + stored++] = byte;
            found = end != nullptr && byte == *end;
        }
        if (found || overflow || (result != 0 && result != ZELT_IO_ERR_READ_TIMEOUT)) {
            break;
        }
        // The room is as full as it can get and the end marker is still to
        // come: the reply does not fit, whichever poll this was.
        if (end != nullptr && nextRequest(port, collecting, room, stored) == 0) {
            overflow = true;
            break;
        }
        if (tries != 0 && delayMs != 0) {
            pause(delayMs);
        }
        ++attempt;
    } while (attempt < tries);

    *done = stored;
    std::free(work);
    if (overflow) {
        return ZELT_IO_ERR_BUFFER;
    }
    if (found) {
        return 0;
    }
    if (result != 0 && result != ZELT_IO_ERR_READ_TIMEOUT) {
        return result;
    }
    return end == nullptr ? 0 : ZELT_IO_ERR_READ_TIMEOUT;
}
