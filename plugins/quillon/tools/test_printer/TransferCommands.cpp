#include "TransferCommands.h"

#include <algorithm>
#include <cctype>

#include "PrinterState.h"

namespace quillon::testprinter {

namespace {

constexpr uint32_t kStoredFrame = 1024;
constexpr uint32_t kApplicationFrame = 64512;
constexpr uint32_t kQuickFontFrame = 4096;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The fields of "len: 1536;type:labels;name:Box.prn" (blanks around keys and
// values dropped).
std::map<std::string, std::string> fileInfoFields(const std::string& value) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        const std::string field = value.substr(start, end - start);
        const size_t colon = field.find(':');
        if (colon != std::string::npos) {
            auto trim = [](std::string s) {
                const size_t first = s.find_first_not_of(' ');
                const size_t last = s.find_last_not_of(' ');
                return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
            };
            fields[trim(field.substr(0, colon))] = trim(field.substr(colon + 1));
        }
        start = end + 1;
    }
    return fields;
}

}  // namespace

std::vector<std::string> quotedWords(const std::string& arguments) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = arguments.find('"', at)) != std::string::npos) {
        const size_t end = arguments.find('"', at + 1);
        if (end == std::string::npos) break;
        words.push_back(arguments.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return words;
}

void answerTransferCommand(const CommandRecord& record, ExchangeContext& context) {
    PrinterState& state = context.state();
    const TransferFaults faults = state.behaviour().transfer;
    const std::string ok = faults.refuseHandshake ? "NG" : "OK";
    const ReplyStyle style = state.replyStyle("");

    if (record.verb == "setval" && record.key == "file_info") {
        const auto fields = fileInfoFields(record.value);
        const auto type = fields.find("type");
        const auto name = fields.find("name");
        const bool valid = type != fields.end() && name != fields.end() && !name->second.empty();
        if (valid && !faults.refuseHandshake) {
            state.transfer([&](TransferState& t) {
                t.sink = TransferState::kStore;
                t.category = lowerCase(type->second);
                t.name = TransferState::listedName(name->second);
            });
        }
        context.reply(std::string(valid ? ok : "NG") + '\0', style);
        return;
    }
    if (record.verb != "do") return;
    const std::vector<std::string> words = quotedWords(record.args);
    if (words.empty()) return;
    const std::string& verb = words[0];
    if (verb == "download" && words.size() == 3) {
        if (!faults.refuseHandshake) {
            state.transfer([&](TransferState& t) {
                t.sink = TransferState::kStore;
                t.category = lowerCase(words[1]);
                t.name = TransferState::listedName(words[2]);
                t.frameSizes = {t.category == "application" ? kApplicationFrame : kStoredFrame};
            });
        }
        context.reply(ok, style);
    } else if (verb == "delete" && words.size() == 3) {
        const bool removed = state.transfer([&](TransferState& t) {
            const auto category = t.store.find(lowerCase(words[1]));
            return category != t.store.end() && category->second.erase(words[2]) > 0;
        });
        context.reply(removed ? "OK" : "NG", style);
    } else if (verb == "font_download_quick" && words.size() == 1) {
        if (!faults.refuseHandshake) {
            state.transfer([&](TransferState& t) {
                t.sink = TransferState::kFont;
                t.frameSizes = {kQuickFontFrame};
            });
        }
        context.reply(ok, style);
    } else if (verb == "enter_ota" && words.size() == 1) {
        state.transfer([&](TransferState& t) {
            t.mode = TransferState::kOta;
            t.sink = TransferState::kFirmware;
        });
        if (faults.dropOnFirmwareMode) context.endConnection();
    } else if (verb == "wifi_enter_ota" && words.size() == 1) {
        state.transfer([&](TransferState& t) {
            t.mode = TransferState::kWifiOta;
            t.sink = TransferState::kWifiFirmware;
        });
    } else if (verb == "dfu" && words.size() == 1) {
        state.transfer([&](TransferState& t) {
            t.mode = TransferState::kDfu;
            t.sink = TransferState::kFirmware;
            t.dfuImageDue = false;
            t.dfuImageLength = 0;
            t.dfuRecord = 0;
        });
    }
}

}  // namespace quillon::testprinter
