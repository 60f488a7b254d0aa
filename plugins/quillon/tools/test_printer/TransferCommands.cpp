/*
 * Answers the command lines that open or steer a file transfer: setval "file_info" and do
 * "download", "delete", "font_download_quick", "enter_ota", "wifi_enter_ota" and "dfu". Each one
 * changes the shared TransferState inside state.transfer. It sets where later units go (sink), the
 * transfer mode, and the frame size and fill byte later frames are held to, or it records a
 * violation. Replies are sent after that with a single reply style. With refuseHandshake set, the
 * store and font handshakes answer "NG" and leave the sink as it was. Other verbs and word counts
 * are ignored without a reply.
 */
#include "TransferCommands.h"


#include "PrinterState.h"

namespace quillon::testprinter {

namespace {

// Frame data sizes for stored files, applications and quick fonts; each handshake sets exactly one
// size.
constexpr uint32_t kStoredFrame = 1024;
constexpr uint32_t kApplicationFrame = 64512;
constexpr uint32_t kQuickFontFrame = 4096;

bool isStoreCategory(const std::string& word) {
    return word == "labels" || word == "autoform" || word == "fonts";
}

struct FileInfo {
    // Stays -1 until parseFileInfo has read a valid length.
    long long length = -1;
    std::string category;
    std::string name;
};

// "len: 1536;type:labels;name:Box.prn", exactly so: a decimal length, a
// store category and a name without storage prefix (the printer adds "E_").
bool parseFileInfo(const std::string& value, FileInfo* info) {
    static const std::string kLen = "len: ", kType = ";type:", kName = ";name:";
    // The space after "len:" is required. For "len: 1536;type:labels;name:Box.prn" the digits are
    // "1536", the category is "labels" and the name is "Box.prn".
    if (value.compare(0, kLen.size(), kLen) != 0) return false;
    const size_t typeAt = value.find(kType, kLen.size());
    if (typeAt == std::string::npos) return false;
    const std::string digits = value.substr(kLen.size(), typeAt - kLen.size());
    // The 12-digit limit keeps std::stoll below overflow; signs, spaces and an empty length are
    // refused.
    if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // The name marker is searched for only after the type marker, so the category is everything
    // between the two.
    const size_t nameAt = value.find(kName, typeAt + kType.size());
    if (nameAt == std::string::npos) return false;
    info->length = std::stoll(digits);
    info->category = value.substr(typeAt + kType.size(), nameAt - typeAt - kType.size());
    info->name = value.substr(nameAt + kName.size());
    // "application" is not a store category, so it cannot be announced through file_info.
    return isStoreCategory(info->category) && !info->name.empty();
}

}  // namespace

// Collects the text of each pair of double quotes and ignores what lies between pairs. A trailing
// quote without a partner is dropped, so "download" "labels" "E_Box.prn" gives three words.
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
    // Copied once, so every check below sees the same faults even if they are changed
    // concurrently.
    const TransferFaults faults = state.behaviour().transfer;
    const std::string ok = faults.refuseHandshake ? "NG" : "OK";
    const ReplyStyle style = state.replyStyle("");

    if (record.verb == "setval" && record.key == "file_info") {
        FileInfo info;
        const bool valid = parseFileInfo(record.value, &info);
        state.transfer([&](TransferState& t) {
            if (!valid) {
                t.violations.push_back("file_info value not of the form len: N;type:CATEGORY;name:NAME: " +
                                       record.value);
                return;
            }
            // A valid announcement under refuseHandshake leaves the transfer state as it was and
            // is answered "NG".
            if (faults.refuseHandshake) return;
            t.sink = TransferState::kAnnouncedFile;
            t.category = info.category;
            t.name = "E_" + info.name;
            t.announcedLength = info.length;
            // Clears earlier bytes so the announced length counts from this announcement.
            t.incoming.clear();
        });
        // Unlike the do answers, this answer ends with a zero byte; an invalid value is answered
        // "NG" whatever the faults are.
        context.reply(std::string(valid ? ok : "NG") + '\0', style);
        return;
    }
    if (record.verb != "do") return;
    const std::vector<std::string> words = quotedWords(record.args);
    if (words.empty()) return;
    const std::string& verb = words[0];
    if (verb == "download" && words.size() == 3) {
        const std::string& category = words[1];
        const bool application = category == "application";
        std::string problem;
        // The checks run in order: category, then prefix (applications are exempt), then empty
        // name. An empty store name therefore fails the prefix check first, and only an empty
        // application name reaches the third check.
        if (!application && !isStoreCategory(category)) {
            problem = "download into the unknown category " + category;
        } else if (!application && !TransferState::hasStoragePrefix(words[2])) {
            problem = "download of " + category + " names " + words[2] + " without its storage prefix";
        } else if (words[2].empty()) {
            problem = "download of " + category + " names no file";
        }
        state.transfer([&](TransferState& t) {
            if (!problem.empty()) {
                t.violations.push_back(problem);
                return;
            }
            if (faults.refuseHandshake) return;
            t.sink = TransferState::kStore;
            t.category = category;
            // Applications are named bare; the listing shows them with "E_"
            // like every stored item.
            t.name = application ? "E_" + words[2] : words[2];
            t.frameSizes = {application ? kApplicationFrame : kStoredFrame};
            // Applications use 0xFF as the fill byte of their frames; stored files use 0x00.
            t.frameFill = application ? 0xFF : 0x00;
        });
        context.reply(problem.empty() ? ok : "NG", style);
    } else if (verb == "delete" && words.size() == 3) {
        // True only when the category exists and the name was erased. refuseHandshake does not
        // affect this answer.
        const bool removed = state.transfer([&](TransferState& t) {
            const auto category = t.store.find(words[1]);
            return category != t.store.end() && category->second.erase(words[2]) > 0;
        });
        context.reply(removed ? "OK" : "NG", style);
    } else if (verb == "font_download_quick" && words.size() == 1) {
        if (!faults.refuseHandshake) {
            state.transfer([&](TransferState& t) {
                t.sink = TransferState::kFont;
                t.frameSizes = {kQuickFontFrame};
                t.frameFill = 0xFF;
            });
        }
        context.reply(ok, style);
    } else if (verb == "enter_ota" && words.size() == 1) {
        // No reply is sent. Earlier incoming bytes are dropped so the OTA packets start a new
        // firmware; dropOnFirmwareMode then ends the connection after the state has changed.
        state.transfer([&](TransferState& t) {
            t.mode = TransferState::kOta;
            t.sink = TransferState::kOtaFirmware;
            t.incoming.clear();
        });
        if (faults.dropOnFirmwareMode) context.endConnection();
    } else if (verb == "wifi_enter_ota" && words.size() == 1) {
        state.transfer([&](TransferState& t) {
            t.mode = TransferState::kWifiOta;
            t.sink = TransferState::kWifiFirmware;
        });
    } else if (verb == "dfu" && words.size() == 1) {
        // Starts the DFU record count at 0 with no image pending or image length left over from an
        // earlier transfer; no reply is sent.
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
