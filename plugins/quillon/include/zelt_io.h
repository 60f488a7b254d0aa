/*
 * zelt_io.h - port handles of Brevlin.dll.
 *
 * A port is named by a URI "zelt:/dev/bus/<BUS>/<DEVICE>[?name=value{+name=value}]"
 * or by a legacy comma-separated port string ("COM3,9600,n,8,1,n",
 * "NET,192.168.1.10,9100", "USB,<serial>", "BT,<address>", "LPT1", "BUF").
 * Unless noted below, every function returns 0 on success, a negative
 * zelt_io_error on a failure the library detected, or a positive Windows
 * error code passed through. All functions use C linkage and the cdecl
 * calling convention.
 */
#ifndef ZELT_IO_H
#define ZELT_IO_H

#include <wchar.h>

#ifdef BREVLIN_BUILD
#define ZELT_API
#else
#define ZELT_API __declspec(dllimport)
#endif
#define ZELT_CALL __cdecl

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the device I/O functions (0 is success). */
typedef enum zelt_io_error {
    ZELT_IO_OK = 0,
    ZELT_IO_ERR_PARAM = -1,
    ZELT_IO_ERR_BUFFER = -2,
    ZELT_IO_ERR_MODEL_TYPE = -3,
    ZELT_IO_ERR_NOT_SUPPORTED = -4,
    ZELT_IO_ERR_HANDLE = -6,
    ZELT_IO_ERR_NOT_IMPLEMENTED = -7,
    ZELT_IO_ERR_UNKNOWN_MODEL = -8,
    ZELT_IO_ERR_NO_MEMORY = -9,
    ZELT_IO_ERR_NO_TARGET_PRINTER = -10,
    ZELT_IO_ERR_ENVIRONMENT = -11,
    ZELT_IO_ERR_CONFIG_FILE = -12,
    ZELT_IO_ERR_SDK_MISMATCH = -13,
    ZELT_IO_ERR_IMAGE_LOAD = -21,
    ZELT_IO_ERR_IMAGE_SIZE = -25,
    ZELT_IO_ERR_PRINT = -100,
    ZELT_IO_ERR_DRIVER_DATA = -101,
    ZELT_IO_ERR_DRIVER_STATE = -102,
    ZELT_IO_ERR_PORT = -300,
    ZELT_IO_ERR_INVALID_SETTING = -301,
    ZELT_IO_ERR_NAME_TOO_LONG = -302,
    ZELT_IO_ERR_OS_VERSION = -304,
    ZELT_IO_ERR_INVALID_HANDLE = -308,
    ZELT_IO_ERR_NOT_OPEN = -309,
    ZELT_IO_ERR_ALREADY_OPEN = -310,
    ZELT_IO_ERR_OPEN = -311,
    ZELT_IO_ERR_GET_ATTRIBUTES = -312,
    ZELT_IO_ERR_SET_ATTRIBUTES = -313,
    ZELT_IO_ERR_WRITE = -321,
    ZELT_IO_ERR_WRITE_TIMEOUT = -322,
    ZELT_IO_ERR_READ = -331,
    ZELT_IO_ERR_READ_TIMEOUT = -332,
    ZELT_IO_ERR_FLUSH = -341,
    ZELT_IO_ERR_BAUDRATE = -351,
    ZELT_IO_ERR_NET_CONNECT = -352,
    ZELT_IO_ERR_PARITY = -353,
    ZELT_IO_ERR_BYTESIZE = -354,
    ZELT_IO_ERR_STOPBITS = -355,
    ZELT_IO_ERR_FLOWCONTROL = -356,
    ZELT_IO_ERR_HANDSHAKE = -361,
    ZELT_IO_ERR_USB_PATH = -371,
    ZELT_IO_ERR_USB_NOT_FOUND = -372,
    ZELT_IO_ERR_USB_BUSY = -373
} zelt_io_error;

/* Port kinds, chosen by the URI's bus name. */
typedef enum zelt_io_port_type {
    ZELT_IO_PORT_SERIAL = 0,    /* "COM", "BSP" */
    ZELT_IO_PORT_PARALLEL = 1,  /* "LPT" */
    ZELT_IO_PORT_USB = 2,       /* "USB" */
    ZELT_IO_PORT_NET = 3,       /* "NET" */
    ZELT_IO_PORT_FILE = 4,      /* "FILE": recognised, never created */
    ZELT_IO_PORT_BLUETOOTH = 5, /* "BT", "Bluetooth" */
    ZELT_IO_PORT_BUFFER = 6     /* "BUF" */
} zelt_io_port_type;

/* Time-outs in milliseconds, in this order. */
typedef struct zelt_io_timeouts {
    int read_interval;
    int read_multiplier;  /* per byte */
    int read_constant;
    int write_multiplier; /* per byte */
    int write_constant;
    int connect;
} zelt_io_timeouts;

/* A parsed URI; the pointers point into text. Clear with zelt_io_uri_clear. */
typedef struct zelt_io_uri_option {
    char* name;
    char* value;
} zelt_io_uri_option;

typedef struct zelt_io_uri {
    char text[256];
    char* device;
    char* bus;
    zelt_io_uri_option options[8];
    int count;
} zelt_io_uri;

struct zelt_io_driver;
typedef struct zelt_io_port zelt_io_port;

/* The port handle. Create it with zelt_io_port_creator, free it with
 * zelt_io_port_destroy; the function pointers call the exports of the same
 * names. */
struct zelt_io_port {
    int magic; /* 60 while the handle is valid */
    struct zelt_io_driver* driver;
    int (ZELT_CALL* set_uri)(zelt_io_port* port, const char* uri);
    int (ZELT_CALL* get_uri)(zelt_io_port* port, char* buffer, int size, int* length);
    int (ZELT_CALL* open)(zelt_io_port* port);
    int (ZELT_CALL* close)(zelt_io_port* port);
    int (ZELT_CALL* kill)(zelt_io_port* port);
    int (ZELT_CALL* flush)(zelt_io_port* port);
    int (ZELT_CALL* set_timeout)(zelt_io_port* port, int read_interval, int read_multiplier,
                                 int read_constant, int write_multiplier, int write_constant,
                                 int connect);
    int (ZELT_CALL* get_timeout)(zelt_io_port* port, zelt_io_timeouts* out);
    int (ZELT_CALL* write)(zelt_io_port* port, const void* buffer, int offset, int length, int* done);
    int (ZELT_CALL* read)(zelt_io_port* port, void* buffer, int offset, int length, int* done);
    int (ZELT_CALL* readexist)(zelt_io_port* port, void* buffer, int offset, int length, int* done);
    int (ZELT_CALL* control)(zelt_io_port* port, int code, int reserved, const void* in, int in_size,
                             void* out, int out_size, int* returned);
    int type; /* zelt_io_port_type */
};

/* Library reference count: every port holds one while it exists. zelt_init
 * returns 1, or 0 when the library lock cannot be set up; zelt_deinit
 * returns 1. */
ZELT_API int ZELT_CALL zelt_init(void);
ZELT_API int ZELT_CALL zelt_deinit(void);
/* "1.0.1.3"; -1 when size is below 8. */
ZELT_API int ZELT_CALL zelt_get_io_version(char* buffer, unsigned size);
/* One value for the whole process, not per thread, that any thread may read
 * and set at any time; set returns value. */
ZELT_API int ZELT_CALL zelt_get_last_error(void);
ZELT_API int ZELT_CALL zelt_set_last_error(int value);

/* Port factory. text is a URI or a legacy port string; *out is written only
 * on success. */
ZELT_API int ZELT_CALL zelt_io_port_creator(zelt_io_port** out, const char* text);
/* Allocates an unconfigured record of the given type (-4 for a type without
 * a driver). It carries no magic: every port operation, destroy included,
 * rejects it with -6. The factory above builds on it. */
ZELT_API int ZELT_CALL zelt_io_port_creator2(zelt_io_port** out, int type);
ZELT_API int ZELT_CALL zelt_io_port_destroy(zelt_io_port* port);

/* Port operations: -6 for a null or invalid handle, else the driver's result.
 * write, read and readexist move bytes at buffer + offset and set *done,
 * which is required (-1 without it); control clears *returned when given.
 *   write:     length bytes from buffer + offset.
 *   read:      length bytes to buffer + offset: all of them or a time-out.
 *   readexist: what has arrived within a short wait; its room is
 *              length - offset bytes at buffer + offset (length is the end
 *              of the room in buffer, not a count).
 *   kill:      ends a read or write running on another thread, and every
 *              later one, at once with result 0 and the bytes moved so far.
 *              The kill lasts until the port is destroyed: a close and a
 *              new open do not lift it.
 *   set_timeout: six values in zelt_io_timeouts order; -1 when any is
 *              negative (nothing changes then). 0 keeps each driver's
 *              meaning (for a read constant of a TCP port: no limit). */
ZELT_API int ZELT_CALL zelt_io_set_uri(zelt_io_port* port, const char* uri);
ZELT_API int ZELT_CALL zelt_io_get_uri(zelt_io_port* port, char* buffer, int size, int* length);
ZELT_API int ZELT_CALL zelt_io_open(zelt_io_port* port);
ZELT_API int ZELT_CALL zelt_io_close(zelt_io_port* port);
ZELT_API int ZELT_CALL zelt_io_kill(zelt_io_port* port);
ZELT_API int ZELT_CALL zelt_io_flush(zelt_io_port* port);
ZELT_API int ZELT_CALL zelt_io_set_timeout(zelt_io_port* port, int read_interval, int read_multiplier,
                                           int read_constant, int write_multiplier,
                                           int write_constant, int connect);
ZELT_API int ZELT_CALL zelt_io_get_timeout(zelt_io_port* port, zelt_io_timeouts* out);
ZELT_API int ZELT_CALL zelt_io_write(zelt_io_port* port, const void* buffer, int offset, int length, int* done);
ZELT_API int ZELT_CALL zelt_io_read(zelt_io_port* port, void* buffer, int offset, int length, int* done);
ZELT_API int ZELT_CALL zelt_io_readexist(zelt_io_port* port, void* buffer, int offset, int length, int* done);
ZELT_API int ZELT_CALL zelt_io_control(zelt_io_port* port, int code, int reserved, const void* in,
                                       int in_size, void* out, int out_size, int* returned);

/* Message texts of result codes. language: a Windows primary language id;
 * 0 picks the user's default, 4 (Chinese) gives code page 936 texts. The text
 * goes to buffer + offset; the room up to size (bytes, also for the wide
 * form) is zeroed first and nothing is written beyond it. A narrow table
 * text that does not fit leaves the room empty and still returns 0; a wide
 * one returns -2. Codes above 0 are Windows errors: their system message,
 * or the system's error when it has none. -1 for a null buffer or an offset
 * outside 0..size. */
ZELT_API int ZELT_CALL zelt_format_error_ansi(int code, int language, char* buffer, int offset, int size);
ZELT_API int ZELT_CALL zelt_format_error_wchar(int code, int language, wchar_t* buffer, int offset, int size);
ZELT_API int ZELT_CALL zelt_io_format_error(int code, char* buffer, int offset, int size);

/* URIs. from_str: 0, -1 (syntax) or -301 (over 255 characters); to_str and
 * get_str: 0 or -2 (buffer too small, nothing written), -1 (nothing
 * written) without a bus, for a negative count, for null names or values
 * arrays with a count above 0 and for a null name beside a value (a pair
 * whose value is null is skipped; a null device is written "DEVICE");
 * get_option: the
 * named option's value, null when there is none; add_value: appends
 * "?name=value", or "+name=value" when the text has options already; -2 with
 * the text unchanged when that does not fit in size bytes. */
ZELT_API void ZELT_CALL zelt_io_uri_clear(zelt_io_uri* uri);
ZELT_API int ZELT_CALL zelt_io_uri_from_str(zelt_io_uri* uri, const char* text);
ZELT_API int ZELT_CALL zelt_io_uri_to_str(const zelt_io_uri* uri, char* buffer, int size);
ZELT_API const char* ZELT_CALL zelt_io_uri_get_option(const zelt_io_uri* uri, const char* name);
ZELT_API int ZELT_CALL zelt_io_uri_get_str(char* buffer, int size, const char* bus, const char* device,
                                           const char* const* names, const char* const* values, int count);
ZELT_API int ZELT_CALL zelt_io_uri_add_value_str(char* text, int size, const char* name, const char* value);
ZELT_API int ZELT_CALL zelt_io_uri_add_value_int(char* text, int size, const char* name, int value);

/* USB printers of the supported vendor and product ids (the built-in list
 * only). list_usb sets *length to 0 first (when length is given), refuses a
 * null buffer or length and a size below 1 with -1, then by mode:
 *   0: the printers' locations separated by "|"; one that does not fit in
 *      size bytes is skipped and makes the result -2 until a later one fits;
 *      *length counts each appended location with its "|".
 *   1: buffer holds a spooler port name such as "USB001" (empty: -1); it
 *      becomes "USB,<location>" of the first printer on that port (-10 when
 *      none, -2 when that does not fit).
 *   2: -4; others: -1.
 * Modes 1 and others give -8 when no printer is listed. get_vidpid copies the
 * upper-cased hardware id of the first listed printer to out (256 zeroed
 * bytes; no terminator is written), -8 when there is none. Both give the
 * system's error, or -300, when the device list cannot be had. */
ZELT_API int ZELT_CALL zelt_io_list_usb(char* buffer, int size, int* length, int mode);
ZELT_API int ZELT_CALL zelt_io_get_vidpid(char* out);

#ifdef __cplusplus
}
#endif

#endif /* ZELT_IO_H */
