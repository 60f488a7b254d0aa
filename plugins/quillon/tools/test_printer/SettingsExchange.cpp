/*
 * Recognizes the four-byte settings query, records it as a "settings" command and answers with the
 * state's settings bytes in the plain reply style. settingsReply builds a 24-byte layout with the
 * address, mask and gateway at offsets 0, 8 and 12 and the DHCP flag at 22; all other bytes are
 * zero.
 */
#include "SettingsExchange.h"

#include <winsock2.h>

#include "PrinterState.h"

namespace quillon::testprinter {

namespace {

constexpr std::string_view kQuery("\x12\x43\x45\x52", 4);
constexpr size_t kReplyLength = 24;

// Four bytes of a dotted address; zeros when the text is no address.
std::string addressBytes(const std::string& text) {
    const unsigned long address = inet_addr(text.c_str());
    if (address == INADDR_NONE && text != "255.255.255.255") return std::string(4, '\0');
    return std::string(reinterpret_cast<const char*>(&address), 4);
}

}  // namespace

std::string settingsReply(const std::string& ip, const std::string& mask, const std::string& gateway, bool dhcp) {
    std::string reply(kReplyLength, '\0');
    reply.replace(0, 4, addressBytes(ip));
    reply.replace(8, 4, addressBytes(mask));
    reply.replace(12, 4, addressBytes(gateway));
    reply[22] = dhcp ? '\x01' : '\x00';
    return reply;
}

Match SettingsExchange::match(std::string_view input) const {
    const size_t compared = std::min(input.size(), kQuery.size());
    if (input.substr(0, compared) != kQuery.substr(0, compared)) return {};
    // Two matching bytes out of four give kPartial, and dispatch waits for the rest.
    if (input.size() < kQuery.size()) return {Match::kPartial, 0};
    return {Match::kWhole, kQuery.size()};
}

void SettingsExchange::handle(std::string_view unit, ExchangeContext& context) {
    CommandRecord record;
    record.connection = context.connection();
    record.verb = "settings";
    record.line = std::string(unit);
    context.state().addCommand(record);
    context.reply(context.state().settingsReply(), context.state().replyStyle(""));
}

}  // namespace quillon::testprinter
