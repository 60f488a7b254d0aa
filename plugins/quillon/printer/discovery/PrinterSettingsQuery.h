// The network settings of a discovered printer, read over a short TCP
// connection to its port 9100.
#pragma once

#include "plugins/quillon/printer/discovery/NetPrinterInfo.h"

// Opens a printer of the model "KX512" on "NET,<entry.ip>,9100" (the model
// file "sdkconfig" must name that model), sends 12 43 45 52 and fills mask,
// gateway and dhcp from the answer. A failed open is logged and leaves the
// entry unchanged. While open, the probing printer is registered like any
// other. The caller has checked the address (isProbeableAddress).
void getPrinterExtendInfo(NetPrinterInfo& entry);
