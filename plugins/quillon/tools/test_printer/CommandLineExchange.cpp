/*
 * Recognises printer command lines in the incoming stream and splits each one into a CommandRecord
 * stored in the printer state. getval is answered from stored values and setval updates them, and
 * every record then goes to answerTransferCommand.
 */
#include "CommandLineExchange.h"

#include "PrinterState.h"
#include "TransferCommands.h"

namespace quillon::testprinter {

namespace {

constexpr std::string_view kIntroducer("\x1B\x1C\x26\x20V1 ", 7);
constexpr std::string_view kLineEnd("\r\n");
// A line that has not ended after this many bytes is taken for print data.
constexpr size_t kLongestLine = 1 << 20;

// The text between the opening quote at the front and the last quote.
std::string unquote(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return std::string(text.substr(1, text.size() - 2));
    }
    return std::string(text);
}

}  // namespace

Match CommandLineExchange::match(std::string_view input) const {
    // Only the bytes that have arrived are compared, so a 3-byte input equal to the introducer's
    // first 3 bytes can still become a line.
    const size_t compared = std::min(input.size(), kIntroducer.size());
    if (input.substr(0, compared) != kIntroducer.substr(0, compared)) return {};
    const size_t end = input.find(kLineEnd, kIntroducer.size());
    if (end == std::string_view::npos) {
        // Without CR LF the line stays partial until 1 MiB has arrived; after that it is not
        // claimed at all.
        return input.size() < kLongestLine ? Match{Match::kPartial, 0} : Match{};
    }
    return {Match::kWhole, end + kLineEnd.size()};
}

CommandRecord CommandLineExchange::parse(std::string_view line) {
    CommandRecord record;
    record.line = std::string(line);
    // Expects a whole matched line: the introducer and the final CR LF are cut off, which leaves
    // the verb and its arguments.
    std::string_view rest = line.substr(kIntroducer.size(), line.size() - kIntroducer.size() - kLineEnd.size());
    const size_t blank = rest.find(' ');
    record.verb = std::string(rest.substr(0, blank));
    // A verb with no blank after it gets empty arguments.
    const std::string_view arguments = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    if (record.verb == "getval") {
        record.key = unquote(arguments);
    } else if (record.verb == "setval") {
        // Keys and values are sent unescaped: the first quote-blank-quote
        // separates them.
        const size_t separator = arguments.find("\" \"");
        if (separator == std::string_view::npos) {
            record.key = unquote(arguments);
        } else {
            // For "a b" "c" the separator is at 4. The key part keeps its closing quote and the
            // value part starts at its opening quote, which gives a b and c.
            record.key = unquote(std::string(arguments.substr(0, separator + 1)));
            record.value = unquote(std::string(arguments.substr(separator + 2)));
        }
    } else {
        record.args = std::string(arguments);
    }
    return record;
}

void CommandLineExchange::handle(std::string_view unit, ExchangeContext& context) {
    CommandRecord record = parse(unit);
    record.connection = context.connection();
    PrinterState& state = context.state();
    // Every line is recorded first, whatever its verb. getval answers only when the key is known.
    state.addCommand(record);
    if (record.verb == "getval") {
        std::string value;
        if (state.lookup(record.key, &value)) context.reply(value, state.replyStyle(record.key));
    } else if (record.verb == "setval") {
        state.setValue(record.key, record.value);
    }
    answerTransferCommand(record, context);
}

}  // namespace quillon::testprinter
