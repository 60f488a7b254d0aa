/*
 * Routes received transfer bytes in the shared transfer memory: sinkBytes picks the string the
 * current sink fills, and write lays each piece into it at its offset. listing reads the names in
 * the store, and hasStoragePrefix checks them.
 */
#include "TransferState.h"

namespace quillon::testprinter {

std::string& TransferState::sinkBytes() {
    switch (sink) {
        case kFont: return font;
        case kFirmware: return firmware;
        case kWifiFirmware: return wifiFirmware;
        case kAnnouncedFile:
        case kOtaFirmware: return incoming;
        case kStore: break;
    }
    return store[category][name];
}

void TransferState::write(uint32_t offset, std::string_view data) {
    std::string& bytes = sinkBytes();
    if (offset == 0) bytes.clear();
    const size_t end = static_cast<size_t>(offset) + data.size();
    // Gaps are zero-filled. For example, offset 8 with 4 bytes into a 4-byte string gives 12
    // bytes, with bytes 4 to 7 zero. A piece at an earlier offset overwrites in place without
    // shortening the bytes.
    if (bytes.size() < end) bytes.resize(end, '\0');
    bytes.replace(offset, data.size(), data.data(), data.size());
}

bool TransferState::hasStoragePrefix(const std::string& name) {
    return name.size() > 2 && (name.compare(0, 2, "E_") == 0 || name.compare(0, 2, "R_") == 0);
}

std::string TransferState::listing(const std::string& key) const {
    std::string text;
    const auto it = store.find(key);
    if (it != store.end()) {
        for (const auto& file : it->second) {
            if (!text.empty()) text += ',';
            text += file.first;
        }
    }
    // The zero byte ends even an empty listing, which is then that byte alone.
    return text + '\0';
}

}  // namespace quillon::testprinter
