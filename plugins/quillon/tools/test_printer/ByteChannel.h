// One connection of a stream transport, as the printer's session sees it.
#pragma once

#include <string>

namespace quillon::testprinter {

class ByteChannel {
public:
    virtual ~ByteChannel() = default;
    // Reads what has arrived, waiting at most timeoutMs for the first byte.
    // Returns the count, 0 when nothing came, -1 when the connection ended.
    virtual int read(char* buffer, int size, int timeoutMs) = 0;
    // Writes every byte; false when the connection ended.
    virtual bool write(const std::string& bytes) = 0;
};

}  // namespace quillon::testprinter
