// The project's own test printer: an independent peer that plays the printer
// side of the exchanges the library relies on, over loopback TCP, a named
// pipe standing in for a USB device path, a serial line, and UDP discovery.
//
// It speaks bytes only and shares no code with the library. Tests of the
// library run it in-process; the test-printer program runs it as a separate
// process.
//
// It also takes the printer's side of every file transfer: packets (CRC-32
// checked, PacketExchange.h), frames (byte sum checked, FrameExchange.h), the
// store and font handshakes (TransferCommands.h, ShortCommandExchange.h),
// OTA, YMODEM (YmodemExchange.h) and DFU image files (DfuExchange.h). What it
// receives is put together into files (storedFile(), font(), firmware(),
// wifiFirmware()); every unit is recorded with its check and answer
// (transfers()); TransferFaults makes it refuse, fall silent or answer late.
// It refuses, as a printer would, what the exchanges do not allow, and keeps
// a line for each such refusal (violations()).
//
//   printer.setPacketLength(4096);
//   ... the library downloads C:\forms\Box.lbl as a template, method "bin" ...
//   EXPECT_EQ(printer.storedFile("labels", "E_Box.prn"), sourceBytes);
//   EXPECT_EQ(printer.transferCounts().badChecks, 0);
//   EXPECT_TRUE(printer.violations().empty());
//
//   quillon::testprinter::Config config;
//   config.tcpPort = 0;                                // ephemeral
//   quillon::testprinter::TestPrinter printer(config);
//   if (!printer.start()) ...                           // printer.lastError()
//   ... connect to 127.0.0.1:printer.tcpPort() ...
//   printer.waitForPrintData(4, 5000);
//   EXPECT_EQ(printer.printData(), "abcd");
//   printer.stop();                                     // also done by the destructor
//
// Every member may be called from any thread once start() has returned.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillon::testprinter {

// How the printer answers: applies to each reply it sends.
struct ReplyStyle {
    int delayMs = 0;         // pause before the first byte of a reply
    size_t chunkSize = 0;    // 0: the reply in one write; else pieces of this size
    int chunkGapMs = 0;      // pause between two pieces
    bool silent = false;     // never answer
    // After the reply, send it again and again until the connection ends:
    // a printer that streams without end (a reply without its zero byte).
    bool endless = false;
};

// Faults of the file transfers. Packets, frames, YMODEM blocks and DFU units
// (a DFU record's header and its image count as two units) are numbered per
// kind from 0 in order of arrival, resends included, as `number` in
// transfers(); clearRecords() starts the numbering again.
struct TransferFaults {
    // Answer packets from this number on (negative: none) ...
    long long refusePacket = -1;
    int refusePacketTimes = 1;  // ... this many in a row ...
    int packetResult = 2;       // ... with this result byte (1 length, 2 CRC, 3 time-out, 4 write, 5 failure).
    // Refuse frames from this number on, this many in a row (the echo then
    // carries 01 00 in bytes 8 and 9).
    long long refuseFrame = -1;
    int refuseFrameTimes = 1;
    // Send 12 zero bytes (a reply whose sum field is 00 00) just before the
    // echo of this frame (negative: none).
    long long zeroReplyBeforeFrame = -1;
    // Send the echo of this frame in two pieces, the first of splitEchoAt
    // bytes, the second splitEchoGapMs later (negative: none).
    long long splitEchoFrame = -1;
    size_t splitEchoAt = 5;
    int splitEchoGapMs = 0;
    // Answer this YMODEM step (numbered like the others: 31, header, data
    // blocks ...) with NAK (15) when it is a data block, without taking it
    // (negative: none).
    long long nakBlock = -1;
    // Answer DFU units from this number on with this byte (1 to 6 are the
    // printer's errors), this many in a row.
    long long refuseDfu = -1;
    int refuseDfuTimes = 1;
    int dfuResult = 3;
    // Stop answering packets, frames, YMODEM blocks or DFU units from this
    // number on (negative: never). The units are still taken and recorded.
    long long silentFromPacket = -1;
    long long silentFromFrame = -1;
    long long silentFromBlock = -1;
    long long silentFromDfu = -1;
    // Added to the reply delay of every answer to a packet, frame, YMODEM step
    // or DFU unit.
    int answerDelayMs = 0;
    // Answer the store and font handshakes with "NG" instead of "OK".
    bool refuseHandshake = false;
    // The answer to the YMODEM start byte 31 ("C" when ready to receive).
    std::string ymodemStartAnswer = "C";
    // The answer to the YMODEM header block. The library reads two bytes
    // with an 06 among them, so the printer sends ACK and a new "C" as a
    // YMODEM receiver does; "\x06" alone is the other reading of the
    // printer's side (an 06 after each block).
    std::string ymodemHeaderAnswer = std::string("\x06" "C");
    // One answer byte per DFU image, once all of it is in (the library's
    // steps); true: one per 1024-byte chunk, the other reading of the
    // printer's side.
    bool dfuAnswerEachChunk = false;
    // The data area of font frames after the handshake 12 46: a model takes
    // either 1024 or 2048 bytes, and the handshake does not say which.
    uint32_t fontFrameSize = 1024;
    // End the connection after do "enter_ota" and after 1D 75 55 AA, as a
    // printer that restarts into its firmware mode does (the library reopens
    // the port either way).
    bool dropOnFirmwareMode = false;
};

// What the printer does with its connections.
struct Behaviour {
    ReplyStyle reply;
    // Overrides of the reply style for the getval answer of single keys.
    std::map<std::string, ReplyStyle> keyReplies;
    // Close each connection once it has received this many bytes (bytes
    // beyond it are not taken); negative: never.
    long long dropAfterBytes = -1;
    // Stop reading each connection for readPauseMs once it has received this
    // many bytes (0: from the start); negative: never. The sender's writes then
    // stall once the transport's buffers are full.
    long long readPauseAfterBytes = -1;
    int readPauseMs = 0;
    TransferFaults transfer;
};

// The eight lines of a discovery answer, in the order they are sent.
struct DiscoveryAnswer {
    std::string ip;  // empty: the printer's own address
    std::string status = "ready";
    std::string extra;
    std::string sn = "TP000001";
    std::string mac = "00:1A:2B:3C:4D:5E";
    std::string name = "TestPrinter";
    std::string fw = "V1.2.30";
    std::string dpi = "203";
};

struct Config {
    // The loopback address every transport of this instance uses (127.0.0.x).
    std::string address = "127.0.0.1";

    // TCP: 0 picks a free port (see tcpPort()); negative: no TCP server.
    int tcpPort = 0;
    // Receive buffer of accepted connections in bytes; 0: the system's.
    // A small one makes a sender's writes stall soon while reading pauses.
    int tcpReceiveBuffer = 0;

    // Named pipe: the name after \\.\pipe\ ; empty: none.
    std::string pipeName;
    // Serial line: a COM port name such as "COM21"; empty: none.
    std::string comPort;

    // Discovery responders (receipt printers answer on 3289, label printers
    // on 6000). A port above 0 binds every local address with address reuse so
    // that several instances hear one broadcast; 0 binds this instance's
    // address on a free port (unicast only, see posPort()/labelPort()).
    bool udpPos = false;
    int posPort = 3289;
    bool udpLabel = false;
    int labelPort = 6000;
    DiscoveryAnswer discovery;
    // When not empty, these datagrams are sent in place of the discovery
    // answer (for hostile-input tests: cut, long, binary, several datagrams).
    std::vector<std::string> rawDiscoveryReplies;

    // Values answered to getval, byte for byte. Keys that are absent are
    // answered with silence. The defaults: see defaultValues().
    std::map<std::string, std::string> values = defaultValues();

    // Network settings answer to the bytes 12 43 45 52; empty: built from the
    // fields below with settingsReply().
    std::string settingsReplyBytes;
    std::string mask = "255.255.255.0";
    std::string gateway = "127.0.0.254";
    bool dhcp = false;

    Behaviour behaviour;

    // "printer_version" (8 bytes, "V1.2.30" and a zero byte), "use_capacity",
    // "remain_capacity" (decimal texts) and "printer_message".
    static std::map<std::string, std::string> defaultValues();
};

// The network settings answer: 24 bytes; the address in bytes 0..3, the mask
// in 8..11, the gateway in 12..15, the DHCP flag (1 on, 0 off) in byte 22.
std::string settingsReply(const std::string& ip, const std::string& mask, const std::string& gateway, bool dhcp);

// One command line the printer received.
struct CommandRecord {
    int connection = 0;    // index into connections()
    std::string verb;      // "getval", "setval", "do" or another word
    std::string key;       // getval and setval
    std::string value;     // setval
    std::string args;      // do: everything between "do " and CR LF
    std::string line;      // the whole line as received, CR LF included
};

// One connection of a stream transport.
struct ConnectionRecord {
    std::string transport;  // "tcp", "pipe" or "com"
    std::string peer;       // the remote address and port for TCP
    std::string received;   // every byte, in order of arrival
    std::string printData;  // the bytes that were no exchange of the printer
    bool open = true;       // false once the connection has ended
};

// One datagram a discovery responder received.
struct DatagramRecord {
    std::string responder;  // "pos" or "label"
    std::string from;       // sender address and port
    std::string bytes;
    bool answered = false;
};

// One unit of a file transfer the printer took.
struct TransferRecord {
    int connection = 0;
    // "packet", "frame", "ymodem" (the 31, blocks, 04 and 33) or "dfu".
    std::string kind;
    long long number = 0;  // arrival number within its kind
    // packet: the command word before it ("file", "font_download", "ota");
    // ymodem: "start", "header", "data", "eot", "end block" or "finish";
    // dfu: "header" or "image".
    std::string step;
    // packet: the offset field; frame: the index field; ymodem: the block
    // number; dfu: the record's index from 0.
    uint32_t position = 0;
    // Data bytes: packet and frame the length field, ymodem the block's data
    // field, dfu the header's 76 or the image's length.
    uint32_t length = 0;
    // The unit's check: CRC-32 of a packet, byte sum of a frame, CRC-16 and
    // block number of a YMODEM block; true where there is none.
    bool checkOk = true;
    std::string answer;  // the bytes answered; empty when none was sent
};

// Counts over transfers() (resends included).
struct TransferCounts {
    long long packets = 0, packetsRefused = 0;
    long long frames = 0, framesRefused = 0;
    long long ymodemSteps = 0, dfuUnits = 0;
    long long badChecks = 0;  // units whose check failed
    long long unanswered = 0; // units the printer kept silent about
};

// The printer's file store: category ("labels", "autoform", "fonts",
// "application") -> stored name -> bytes. Names are kept as the printer
// lists them, with their two-character storage prefix: do "download" names
// a stored file with its prefix ("E_" or "R_"), an application and a
// "file_info" name come bare and are stored with "E_" in front. A file
// announced by "file_info" is stored once its announced length has arrived.
// getval of a category answers the names separated by "," and ended by a
// zero byte, unless a value of that key was set, which then wins.
using FileStore = std::map<std::string, std::map<std::string, std::string>>;

class PrinterCore;

class TestPrinter {
public:
    explicit TestPrinter(Config config = Config());
    ~TestPrinter();
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;

    // Opens every configured transport and starts serving. False when one of
    // them cannot be opened (see lastError()); then nothing runs.
    bool start();
    // Closes every transport and connection; waits for the printer's threads.
    void stop();
    std::string lastError() const;

    // The actual ports once started (0 when the transport is off).
    int tcpPort() const;
    int posPort() const;
    int labelPort() const;
    // \\.\pipe\<name>, or empty.
    std::string pipePath() const;

    // Run-time settings.
    void setValue(const std::string& key, const std::string& value);
    void removeValue(const std::string& key);
    std::string value(const std::string& key) const;  // empty when absent
    void setBehaviour(const Behaviour& behaviour);
    Behaviour behaviour() const;
    void setSettingsReply(const std::string& bytes);
    void setDiscoveryAnswer(const DiscoveryAnswer& answer);
    void setRawDiscoveryReplies(const std::vector<std::string>& datagrams);
    // Closes every open connection now; the transports keep listening.
    void dropConnections();
    // The faults of the file transfers (the `transfer` member of Behaviour).
    void setTransferFaults(const TransferFaults& faults);
    // The packet length answered to getval "pack_length": 4 bytes,
    // little-endian. Absent by default (the library then keeps its own).
    void setPacketLength(uint32_t bytes);
    // The capacity keys "use_capacity" and "remain_capacity" (decimal texts);
    // a small remaining capacity provokes "not enough space".
    void setCapacity(long long used, long long remaining);

    // The file store (see FileStore). A file added here is listed at once,
    // so that "already exists" can be provoked.
    void addStoredFile(const std::string& category, const std::string& name, const std::string& bytes);
    FileStore storedFiles() const;
    // The bytes stored under category and name; empty when absent.
    std::string storedFile(const std::string& category, const std::string& name) const;
    bool hasStoredFile(const std::string& category, const std::string& name) const;
    // The last font received without a name (after 12 46, do
    // "font_download_quick", or packets behind do "font_download").
    std::string font() const;
    // The last firmware received: OTA packets after do "enter_ota" once ^END
    // has closed them, a YMODEM file cut to the size in its header, or a DFU
    // image file (headers and images as they came, i.e. the whole file).
    std::string firmware() const;
    // The path text of the last YMODEM header block.
    std::string firmwareName() const;
    // The last WiFi firmware: OTA packets after do "wifi_enter_ota".
    std::string wifiFirmware() const;
    // Every packet, frame, YMODEM step and DFU unit with its check and answer.
    std::vector<TransferRecord> transfers() const;
    // What the printer refused because the exchange broke its rules (a name
    // without storage prefix, the wrong frame size or fill, a packet or frame
    // of no file bytes, a packet longer than the packet length it named or
    // beyond the announced file length, a YMODEM block past the file's size,
    // OTA packets without do "enter_ota" ...), one text each, in order.
    std::vector<std::string> violations() const;
    TransferCounts transferCounts() const;

    // What arrived.
    std::vector<ConnectionRecord> connections() const;
    std::vector<CommandRecord> commands() const;
    std::vector<DatagramRecord> datagrams() const;
    std::string received() const;   // all connections' bytes, connection by connection
    std::string printData() const;   // all connections' print data, likewise
    void clearRecords();

    // Wait until the condition holds or the time runs out; true when it holds.
    bool waitForConnections(size_t count, int timeoutMs) const;
    bool waitForReceived(size_t bytes, int timeoutMs) const;
    bool waitForPrintData(size_t bytes, int timeoutMs) const;
    bool waitForCommands(size_t count, int timeoutMs) const;
    bool waitForDatagrams(size_t count, int timeoutMs) const;
    bool waitForTransfers(size_t count, int timeoutMs) const;
    // Waits until no connection is open.
    bool waitForAllClosed(int timeoutMs) const;

    // A readable dump of everything recorded (for the program's --record).
    std::string report() const;

private:
    std::unique_ptr<PrinterCore> core_;
};

}  // namespace quillon::testprinter
