// One kind of exchange the printer takes part in. A session offers its
// incoming bytes to its handlers at each position, in order of priority; the
// first one that recognises a whole unit handles it, and bytes that no
// handler claims are the caller's print data.
//
// A handler whose unit begins like another's (a transfer packet that starts
// with a whole command line, for example) is placed before it.
#pragma once

#include <string>
#include <string_view>

#include "TestPrinter.h"

namespace quillon::testprinter {

class PrinterState;

// What a handler can do while it handles a unit.
class ExchangeContext {
public:
    virtual ~ExchangeContext() = default;
    virtual PrinterState& state() = 0;
    // The record index of this connection.
    virtual int connection() const = 0;
    // Sends an answer in the given style (delay, pieces, silence).
    virtual void reply(const std::string& bytes, const ReplyStyle& style) = 0;
    // Ends this connection once the unit is handled (a printer restarting
    // into another mode).
    virtual void endConnection() = 0;
};

struct Match {
    enum Kind {
        kNone,     // the bytes do not begin a unit of this handler
        kPartial,  // they may begin one: wait for more
        kWhole     // a whole unit of `length` bytes begins here
    };
    Kind kind = kNone;
    size_t length = 0;
};

class ExchangeHandler {
public:
    virtual ~ExchangeHandler() = default;
    virtual Match match(std::string_view input) const = 0;
    virtual void handle(std::string_view unit, ExchangeContext& context) = 0;
};

}  // namespace quillon::testprinter
