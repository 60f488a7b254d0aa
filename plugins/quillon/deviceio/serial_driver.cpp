/*
 * Serial-port driver built on the generic device stream. set_uri checks the URI's baud rate,
 * parity, byte size, stop bits and flow control and stores them. open then applies the stored
 * settings, time-outs and queue sizes to the Windows COM device, so set_uri must come first.
 * readexist shortens the read time-outs for its one call. serial_driver_create makes a stream
 * driver with a serial_context and replaces four of its operations; the write time-out follows the
 * baud rate until the caller sets time-outs.
 */
#include "plugins/quillon/deviceio/serial_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What a serial readexist applies while it waits, so that it returns soon
// after the bytes that are already there.
constexpr DWORD kReadexistInterval = 5;
// Windows ends a read after multiplier × bytes + constant milliseconds, or at a gap between bytes
// longer than the interval. A readexist for 64 bytes thus waits at most 64 + 10 = 74 ms, and less
// once the line is quiet for 5 ms.
constexpr DWORD kReadexistMultiplier = 1;
constexpr DWORD kReadexistConstant = 10;

constexpr int kMinAutoWriteConstant = 2000;

struct named_value {
    const char* name;
    int value;
};

// Names are matched exactly and case-sensitively. Parity and flow control list both cases; only
// these nine baud rates are accepted.
constexpr named_value kBaudRates[] = {
    {"1200", 1200},   {"2400", 2400},   {"4800", 4800},   {"9600", 9600},     {"14400", 14400},
    {"19200", 19200}, {"38400", 38400}, {"57600", 57600}, {"115200", 115200},
};
constexpr named_value kParities[] = {
    {"n", NOPARITY},   {"N", NOPARITY},   {"o", ODDPARITY},  {"O", ODDPARITY},    {"e", EVENPARITY},
    {"E", EVENPARITY}, {"m", MARKPARITY}, {"M", MARKPARITY}, {"s", SPACEPARITY}, {"S", SPACEPARITY},
};
constexpr named_value kStopBits[] = {
    {"1", ONESTOPBIT}, {"1.5", ONE5STOPBITS}, {"2", TWOSTOPBITS},
};
constexpr named_value kFlowControls[] = {
    {"n", SERIAL_FLOW_NONE},     {"N", SERIAL_FLOW_NONE},     {"d", SERIAL_FLOW_DSR_DTR},
    {"D", SERIAL_FLOW_DSR_DTR},  {"c", SERIAL_FLOW_CTS_RTS},  {"C", SERIAL_FLOW_CTS_RTS},
    {"p", SERIAL_FLOW_BOTH},     {"P", SERIAL_FLOW_BOTH},     {"x", SERIAL_FLOW_XON_XOFF},
    {"X", SERIAL_FLOW_XON_XOFF},
};

template <size_t N>
bool look_up(const named_value (&table)[N], const char* text, int* value) {
    // A null option text fails like an unknown name, so serial_set_uri requires each of its
    // table-looked-up options.
    if (!text) return false;
    for (const named_value& row : table) {
        if (std::strcmp(row.name, text) == 0) {
            *value = row.value;
            return true;
        }
    }
    return false;
}

// "a decimal number whose low byte is 4 to 8"
bool parse_byte_size(const char* text, int* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // The whole text must be a number: "8" passes, but "8 bits" fails. Only the low byte is
    // checked afterwards, so "264" is taken as 8.
    if (*end) return false;
    const int low = static_cast<int>(number & 0xFF);
    if (low < 4 || low > 8) return false;
    *value = low;
    return true;
}

serial_context* as_serial(void* ctx) {
    return static_cast<serial_context*>(ctx);
}

int apply_comm_timeouts(HANDLE handle, DWORD interval, DWORD read_multiplier, DWORD read_constant,
                        DWORD write_multiplier, DWORD write_constant) {
    COMMTIMEOUTS ct{};
    // The current settings are read first so that fields other than these five keep their values.
    if (!GetCommTimeouts(handle, &ct)) return ZELT_IO_ERR_GET_ATTRIBUTES;
    ct.ReadIntervalTimeout = interval;
    ct.ReadTotalTimeoutMultiplier = read_multiplier;
    ct.ReadTotalTimeoutConstant = read_constant;
    ct.WriteTotalTimeoutMultiplier = write_multiplier;
    ct.WriteTotalTimeoutConstant = write_constant;
    if (!SetCommTimeouts(handle, &ct)) return ZELT_IO_ERR_SET_ATTRIBUTES;
    return 0;
}

int apply_port_timeouts(const dev_stream& s) {
    const zelt_io_timeouts& t = s.timeouts;
    return apply_comm_timeouts(s.handle, static_cast<DWORD>(t.read_interval), static_cast<DWORD>(t.read_multiplier),
                               static_cast<DWORD>(t.read_constant), static_cast<DWORD>(t.write_multiplier),
                               static_cast<DWORD>(t.write_constant));
}

// Line settings, time-outs and queues of the freshly opened device.
int configure(serial_context* c) {
    const HANDLE h = c->stream.handle;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) return ZELT_IO_ERR_GET_ATTRIBUTES;
    dcb.BaudRate = static_cast<DWORD>(c->baud_rate);
    dcb.ByteSize = c->byte_size;
    dcb.Parity = c->parity;
    dcb.StopBits = c->stop_bits;
    serial_apply_flow_control(&dcb, c->flow_control);
    if (!SetCommState(h, &dcb)) return ZELT_IO_ERR_SET_ATTRIBUTES;

    if (const int rc = apply_port_timeouts(c->stream)) return rc;

    // The input and output queues both get the stream's chunk size. The purge drops bytes left
    // from before the open, and a failed purge returns the raw Windows error code.
    const DWORD queue = static_cast<DWORD>(c->stream.chunk_size);
    if (!SetupComm(h, queue, queue)) return ZELT_IO_ERR_SET_ATTRIBUTES;
    if (!PurgeComm(h, PURGE_TXCLEAR | PURGE_RXCLEAR)) return static_cast<int>(GetLastError());
    return 0;
}

int serial_set_uri(void* ctx, const char* text) {
    serial_context* c = as_serial(ctx);
    zelt_io_uri uri;
    char canonical[sizeof c->stream.uri];
    if (const int rc = io_parse_port_uri(text, &uri, canonical)) return rc;

    int baud = 0, parity = 0, byte_size = 0, stop_bits = 0, flow = 0;
    // The options are checked in this order, and the first bad one names the error. Nothing is
    // stored in the context until all five pass, so a rejected URI leaves the earlier settings in
    // place.
    if (!look_up(kBaudRates, zelt_io_uri_get_option(&uri, "baudrate"), &baud)) return ZELT_IO_ERR_BAUDRATE;
    if (!look_up(kParities, zelt_io_uri_get_option(&uri, "parity"), &parity)) return ZELT_IO_ERR_PARITY;
    if (!parse_byte_size(zelt_io_uri_get_option(&uri, "bytesize"), &byte_size)) return ZELT_IO_ERR_BYTESIZE;
    if (!look_up(kStopBits, zelt_io_uri_get_option(&uri, "stopbits"), &stop_bits)) return ZELT_IO_ERR_STOPBITS;
    if (!look_up(kFlowControls, zelt_io_uri_get_option(&uri, "flowcontrol"), &flow)) return ZELT_IO_ERR_FLOWCONTROL;

    c->baud_rate = baud;
    c->parity = static_cast<unsigned char>(parity);
    c->byte_size = static_cast<unsigned char>(byte_size);
    c->stop_bits = static_cast<unsigned char>(stop_bits);
    c->flow_control = flow;
    // The \\.\ form reaches COM10 and above as well.
    std::snprintf(c->stream.path, sizeof c->stream.path, "\\\\.\\%s", uri.device);
    std::snprintf(c->stream.device, sizeof c->stream.device, "%s", uri.device);
    std::memcpy(c->stream.uri, canonical, sizeof canonical);
    c->stream.configured = 1;
    return 0;
}

int serial_open(void* ctx) {
    serial_context* c = as_serial(ctx);
    // Each open replaces the write constant with one derived from the baud rate, until
    // serial_set_timeout clears the flag. Without a positive baud rate the stored constant stays.
    if (c->auto_write_timeout && c->baud_rate > 0)
        c->stream.timeouts.write_constant = serial_auto_write_constant(c->baud_rate);
    if (const int rc = dev_stream_open(&c->stream)) return rc;
    // A device that refuses the settings stays open: the caller may close it.
    return configure(c);
}

int serial_set_timeout(void* ctx, int read_interval, int read_multiplier, int read_constant,
                       int write_multiplier, int write_constant, int connect) {
    serial_context* c = as_serial(ctx);
    c->auto_write_timeout = 0;
    return dev_stream_set_timeout(&c->stream, read_interval, read_multiplier, read_constant,
                                  write_multiplier, write_constant, connect);
}

int serial_readexist(void* ctx, void* buffer, int offset, int length, int* done) {
    serial_context* c = as_serial(ctx);
    // Without a device handle, the stream's readexist runs with no time-out changes.
    if (!c->stream.handle) return dev_stream_readexist(&c->stream, buffer, offset, length, done);
    const zelt_io_timeouts& t = c->stream.timeouts;
    // Only the read part is shortened; writes keep the port's own limits.
    apply_comm_timeouts(c->stream.handle, kReadexistInterval, kReadexistMultiplier, kReadexistConstant,
                        static_cast<DWORD>(t.write_multiplier), static_cast<DWORD>(t.write_constant));
    const int rc = dev_stream_readexist(&c->stream, buffer, offset, length, done);
    // The port's stored time-outs are put back after every read. Failures to change or restore
    // them go unreported; only the read's result is returned.
    apply_port_timeouts(c->stream);
    return rc;
}

}  // namespace

void serial_apply_flow_control(DCB* dcb, int flow) {
    dcb->fOutxCtsFlow = (flow & SERIAL_FLOW_CTS_RTS) ? TRUE : FALSE;
    dcb->fOutxDsrFlow = (flow & SERIAL_FLOW_DSR_DTR) ? TRUE : FALSE;
    // Each mode bit is tested alone, so a value carrying several bits turns on each of their
    // handshakes. XON/XOFF covers both directions.
    dcb->fOutX = dcb->fInX = (flow & SERIAL_FLOW_XON_XOFF) ? TRUE : FALSE;
    // Without a hardware handshake the lines stay as the device had them.
    if (flow & (SERIAL_FLOW_DSR_DTR | SERIAL_FLOW_CTS_RTS)) {
        // DSR flow holds DTR on and CTS flow lets RTS follow the handshake. The line whose mode is
        // absent is turned off.
        dcb->fDtrControl = (flow & SERIAL_FLOW_DSR_DTR) ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
        dcb->fRtsControl = (flow & SERIAL_FLOW_CTS_RTS) ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE;
    }
}

int serial_auto_write_constant(int baud_rate) {
    // The division truncates before the multiply, so the result rises in steps of 600 ms. Whenever
    // the chunk's bit count is below the baud rate, the quotient is 0 and the 2000 ms floor is
    // used.
    return std::max(kMinAutoWriteConstant, (DEV_STREAM_CHUNK_SIZE * 8) / baud_rate * 600);
}

int serial_driver_create(zelt_io_driver** out) {
    zelt_io_driver* driver = nullptr;
    // The stream driver gets room for a serial_context, which as_serial relies on. On failure *out
    // is left untouched.
    const int rc = dev_stream_driver_create(&driver, sizeof(serial_context), DEV_STREAM_SERIAL);
    if (rc != 0) return rc;
    serial_context* c = as_serial(driver->context);
    c->stream.overlapped = 1;
    c->auto_write_timeout = 1;

    driver->set_uri = serial_set_uri;
    driver->open = serial_open;
    driver->set_timeout = serial_set_timeout;
    driver->readexist = serial_readexist;
    *out = driver;
    return 0;
}

void serial_driver_free(zelt_io_driver* driver) {
    dev_stream_driver_free(driver);
}
