// What the printer remembers of the file transfers between units and across
// connections (a firmware update reconnects in the middle): the mode the
// last switch command chose, where received bytes go, the progress of a
// YMODEM or DFU exchange, the file store and the records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "TestPrinter.h"

namespace quillon::testprinter {

struct TransferState {
    enum Mode { kNormal, kOta, kWifiOta, kYmodem, kDfu };
    // Where the data of packets and frames goes. An announced file (after
    // "file_info") and OTA firmware (after do "enter_ota") gather in
    // `incoming` until they are complete: the announced length reached, or
    // ^END.
    enum Sink { kStore, kFont, kFirmware, kWifiFirmware, kAnnouncedFile, kOtaFirmware };

    Mode mode = kNormal;
    Sink sink = kStore;
    // The stored file being received (sink kStore); empty names when no
    // handshake announced one.
    std::string category;
    std::string name;
    // Frame sizes a frame may have; the first good frame settles it.
    std::vector<uint32_t> frameSizes;
    // The fill the handshake asks for after a short frame's data (0x00 for
    // stored files, 0xFF for applications and fonts); negative: not known.
    int frameFill = -1;
    // The length "file_info" announced for the file being received.
    long long announcedLength = -1;
    std::string incoming;

    // YMODEM: data blocks taken so far and the size of the header block.
    bool ymodemHeaderTaken = false;
    uint32_t ymodemBlocks = 0;
    long long ymodemSize = -1;

    // DFU: whether an image is due (else a header), its length, the record.
    bool dfuImageDue = false;
    uint32_t dfuImageLength = 0;
    uint32_t dfuImageTaken = 0;
    uint32_t dfuRecord = 0;

    FileStore store;
    std::string font;
    std::string firmware;
    std::string firmwareName;
    std::string wifiFirmware;

    std::vector<TransferRecord> records;
    // What the printer refused because the library broke the exchange.
    std::vector<std::string> violations;
    std::map<std::string, long long> arrivals;

    // The next arrival number of kind.
    long long nextNumber(const std::string& kind) { return arrivals[kind]++; }
    // The bytes of the current sink.
    std::string& sinkBytes();
    // Writes data at offset of the current sink; offset 0 starts it anew.
    void write(uint32_t offset, std::string_view data);
    // Whether a stored name carries its two-character storage prefix.
    static bool hasStoragePrefix(const std::string& name);
    // The category's names separated by "," and ended by a zero byte.
    std::string listing(const std::string& key) const;
};

}  // namespace quillon::testprinter
