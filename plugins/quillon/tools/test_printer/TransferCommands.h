// The printer's side of the command lines that prepare a file transfer:
//   do "download" "<category>" "<name>"   -> "OK"; frames follow for that file.
//                                            The category is one of labels,
//                                            autoform, fonts (the name with
//                                            its prefix "E_" or "R_") or
//                                            application (the name bare)
//   setval "file_info" "len: N;type:<category>;name:<name>" -> "OK" and a zero
//                                            byte; packets behind do "file"
//                                            follow, N bytes in all, for a
//                                            stored category and a bare name
//   do "delete" "<category>" "<name>"     -> "OK" when it was stored, else "NG"
//   do "font_download_quick"              -> "OK"; 4096-byte frames of a font follow
//   do "enter_ota"                        -> no answer; OTA packets follow on a
//                                            new connection (this one ends when
//                                            TransferFaults::dropOnFirmwareMode)
//                                            and ^END closes them
//   do "wifi_enter_ota"                   -> no answer; OTA packets follow
//   do "dfu"                              -> no answer; DFU records follow
// A refused handshake (see TransferFaults) answers "NG" in place of "OK"; so
// does a download or file_info line that breaks the rules above, which is
// also kept as a violation.
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

void answerTransferCommand(const CommandRecord& record, ExchangeContext& context);

// The quoted words of a do line's arguments, without their quotes.
std::vector<std::string> quotedWords(const std::string& arguments);

}  // namespace quillon::testprinter
