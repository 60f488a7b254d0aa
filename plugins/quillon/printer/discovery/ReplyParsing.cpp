/*
 * Turns the discovery text answer into fields by its CR LF lines, and reads the binary settings
 * answer at fixed byte offsets.
 */
#include "plugins/quillon/printer/discovery/ReplyParsing.h"

#include <array>
#include <cstddef>
#include <vector>

#include "libmvk/text/StringOperations.h"

namespace {

// Four bytes from offset as unsigned decimal numbers joined by dots; the
// caller has checked that they are there.
std::string dottedBytes(const std::string& bytes, std::size_t offset)
{
    std::string text;
    for (std::size_t i = offset; i < offset + 4; ++i) {
        if (!text.empty()) {
            text += '.';
        }
        // The cast makes a byte of 0xFF print as 255, not -1.
        text += std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

}  // namespace

NetPrinterInfo parseDiscoveryReply(const std::string& reply)
{
    NetPrinterInfo info;
    // The pointers are listed in line order, so one loop fills as many fields as there are lines.
    const std::array<std::string*, 8> fields = {&info.ip,   &info.status, &info.extra, &info.sn,
                                                &info.mac,  &info.name,   &info.fw,    &info.dpi};
    const std::vector<std::string> lines = mylib::SplitString(reply, "\r\n", false);
    for (std::size_t i = 0; i < lines.size() && i < fields.size(); ++i) {
        *fields[i] = lines[i];
    }
    return info;
}

void applySettingsReply(NetPrinterInfo& entry, const std::string& reply)
{
    // More than 11 bytes means byte 11 exists. A 12-byte answer sets only the mask.
    if (reply.size() > 11) {
        entry.mask = dottedBytes(reply, 8);
    }
    if (reply.size() > 15) {
        entry.gateway = dottedBytes(reply, 12);
    }
    if (reply.size() > 22) {
        // Only the byte value 1 gives "ON". Every other value, 0 included, gives "OFF".
        entry.dhcp = reply[22] == 1 ? "ON" : "OFF";
    }
}
