// Reading the two answers of network discovery. Both come from the network
// and are taken as they are: any length, any bytes.
#pragma once

#include <string>

#include "plugins/quillon/printer/discovery/NetPrinterInfo.h"

// A discovery answer: the text split at CR LF; the first eight pieces fill ip
// to dpi in that order, missing pieces leave their fields empty and further
// pieces are ignored.
NetPrinterInfo parseDiscoveryReply(const std::string& reply);

// The network settings answer: mask from bytes 8 to 11 when it is longer than
// 11 bytes, gateway from bytes 12 to 15 when longer than 15, dhcp from byte 22
// when longer than 22 (bytes counted from 0). Shorter answers leave those
// fields as they are.
void applySettingsReply(NetPrinterInfo& entry, const std::string& reply);
