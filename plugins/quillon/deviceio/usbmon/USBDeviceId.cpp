/*
 * Scans the name in place, skipping runs of "#", and copies out only the third non-empty piece.
 */
#include "USBDeviceId.h"

std::string usbDeviceIdFromName(const char* name)
{
    if (name == nullptr)
        return std::string();

    // Walk the pieces between "#" separators, counting only non-empty ones.
    int piece = 0;
    const char* p = name;
    while (*p != '\0') {
        while (*p == '#')
            ++p;
        if (*p == '\0')
            break;
        const char* start = p;
        while (*p != '\0' && *p != '#')
            ++p;
        // For example, "a##b#c" counts the pieces a, b and c, so c is returned.
        if (++piece == 3)
            return std::string(start, p);
    }
    return std::string();
}
