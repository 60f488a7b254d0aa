// The driver of serial ports (buses "COM" and "BSP"): the stream core plus the
// line settings read from the URI options "baudrate", "parity", "bytesize",
// "stopbits" and "flowcontrol".
#pragma once

#include "plugins/quillon/deviceio/dev_stream.h"

enum serial_flow_control : int {
    SERIAL_FLOW_NONE = 0,
    SERIAL_FLOW_DSR_DTR = 1,
    SERIAL_FLOW_CTS_RTS = 2,
    SERIAL_FLOW_BOTH = 3,
    SERIAL_FLOW_XON_XOFF = 16,
};

struct serial_context {
    dev_stream stream;  // first: the driver's context pointer is the stream's
    unsigned char parity;     // NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY
    unsigned char byte_size;  // 4 to 8
    unsigned char stop_bits;  // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS
    int baud_rate;
    int flow_control;         // serial_flow_control bits
    // While set, every open derives the write constant from the baud rate;
    // an explicit set_timeout turns it off.
    unsigned char auto_write_timeout;
};

int serial_driver_create(zelt_io_driver** out);
void serial_driver_free(zelt_io_driver* driver);

// The write constant an open uses while the automatic write time-out is on:
// the time one chunk needs at the baud rate, with a generous margin, and
// never under two seconds.
int serial_auto_write_constant(int baud_rate);

// Sets the handshake bits of dcb for a serial_flow_control value. DTR and
// RTS control change only with a hardware handshake (DSR/DTR or CTS/RTS).
void serial_apply_flow_control(DCB* dcb, int flow);
