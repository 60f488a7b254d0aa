// The port factory and the exported port operations: every operation checks
// the handle, then passes the call to the port's driver.
#include "plugins/quillon/deviceio/io_driver.h"
#include "plugins/quillon/deviceio/io_driver_table.h"
#include "plugins/quillon/deviceio/io_port_string.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

// A handle counts as valid only while its magic field holds this value: create_port sets it last,
// after the driver accepted the URI, and free_port clears it, so a half-built or destroyed port
// fails valid with ZELT_IO_ERR_HANDLE.
const int kPortMagic = 60;
// Port text is copied into buffers of 256 bytes, so longer caller text is cut to its first 255
// characters and the copy always ends in a terminator.
const int kMaxPortText = 255;
// Checked after truncation: a two-character text such as "BT" is refused before any parsing, while
// "BUF" (three characters) goes on.
const int kMinPortText = 3;

bool valid(const zelt_io_port* port)
{
    return port != nullptr && port->magic == kPortMagic;
}

// The checks of write, read and readexist, which require done and clear it.
int check_transfer(const zelt_io_port* port, int* done)
{
    // The handle is checked before done, so an invalid handle leaves *done untouched; only a valid
    // call clears it before the driver runs.
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    if (done == nullptr)
        return ZELT_IO_ERR_PARAM;
    *done = 0;
    return ZELT_IO_OK;
}

// Parses text as a URI, or else as a legacy port string converted to one.
// text is the factory's own copy: the conversion splits it in place.
int parse_port_text(zelt_io_uri* uri, char* text)
{
    // URI syntax is tried first; only when it fails is the text read as a legacy port string. Any
    // failure of the conversion, including an unrecognised bus, becomes
    // ZELT_IO_ERR_INVALID_SETTING.
    if (zelt_io_uri_from_str(uri, text) == ZELT_IO_OK)
        return ZELT_IO_OK;
    char converted[kMaxPortText + 1] = {};
    if (io_port_string_to_uri(converted, sizeof converted, text) != ZELT_IO_OK)
        return ZELT_IO_ERR_INVALID_SETTING;
    if (zelt_io_uri_from_str(uri, converted) != ZELT_IO_OK)
        return ZELT_IO_ERR_INVALID_SETTING;
    return ZELT_IO_OK;
}

void free_port(zelt_io_port* port)
{
    // When no driver entry serves the port's type, the driver object is left alone and only the
    // port block is freed.
    const io_driver_entry* entry = io_driver_of_type(port->type);
    if (entry != nullptr)
        entry->free(port->driver);
    port->magic = 0;
    free(port);
}

// Creates, configures and validates a port; the caller holds the library
// reference the port is to keep.
int create_port(zelt_io_port** out, const char* text)
{
    // A null text is reported as a bad setting, not as a bad parameter.
    if (text == nullptr)
        return ZELT_IO_ERR_INVALID_SETTING;
    char copy[kMaxPortText + 1] = {};
    strncpy(copy, text, kMaxPortText);
    if (strlen(copy) < static_cast<size_t>(kMinPortText))
        return ZELT_IO_ERR_INVALID_SETTING;

    zelt_io_uri uri;
    int result = parse_port_text(&uri, copy);
    if (result != ZELT_IO_OK)
        return result;
    // Bus names are compared exactly, so a parsed URI whose bus has no port type ends here with
    // ZELT_IO_ERR_NOT_SUPPORTED before anything is allocated.
    const int type = io_port_type_of_bus(uri.bus);
    if (type < 0)
        return ZELT_IO_ERR_NOT_SUPPORTED;

    zelt_io_port* port = nullptr;
    // On failure nothing was built, so there is nothing to free.
    result = zelt_io_port_creator2(&port, type);
    if (result != ZELT_IO_OK)
        return result;
    // Drivers always see canonical text, whichever form the caller used.
    char canonical[kMaxPortText + 1] = {};
    // A failure here or in the driver's set_uri frees the driver and the port without closing the
    // driver; magic is still 0 from calloc.
    result = zelt_io_uri_to_str(&uri, canonical, sizeof canonical);
    if (result == ZELT_IO_OK)
        result = port->driver->set_uri(port->driver->context, canonical);
    if (result != ZELT_IO_OK) {
        free_port(port);
        return result;
    }
    // Only a fully configured port gets the magic value and reaches the caller through *out.
    port->magic = kPortMagic;
    *out = port;
    return ZELT_IO_OK;
}

}  // namespace

extern "C" {

int ZELT_CALL zelt_io_port_creator(zelt_io_port** out, const char* text)
{
    // The reference taken here belongs to the port on success and is given back on every failure;
    // zelt_io_port_destroy releases it later. A failed acquire reports the system's last error.
    if (!io_lib_acquire())
        return static_cast<int>(GetLastError());
    if (out == nullptr) {
        io_lib_release();
        return ZELT_IO_ERR_PARAM;
    }
    const int result = create_port(out, text);
    if (result != ZELT_IO_OK)
        io_lib_release();
    return result;
}

int ZELT_CALL zelt_io_port_creator2(zelt_io_port** out, int type)
{
    if (out == nullptr)
        return ZELT_IO_ERR_PARAM;
    const io_driver_entry* entry = io_driver_of_type(type);
    if (entry == nullptr)
        return ZELT_IO_ERR_NOT_SUPPORTED;
    // calloc leaves magic at 0 and every pointer null until the steps below fill them; an
    // allocation failure is reported as ZELT_IO_ERR_BUFFER.
    zelt_io_port* port = static_cast<zelt_io_port*>(calloc(1, sizeof *port));
    if (port == nullptr)
        return ZELT_IO_ERR_BUFFER;
    port->type = type;
    // The driver entry fills port->driver; when that fails, only the port block exists and is
    // freed.
    const int result = entry->create(&port->driver);
    if (result != ZELT_IO_OK) {
        free(port);
        return result;
    }
    // The port's own function pointers lead back to the exported operations, so calls through the
    // port also pass the handle check.
    port->set_uri = zelt_io_set_uri;
    port->get_uri = zelt_io_get_uri;
    port->open = zelt_io_open;
    port->close = zelt_io_close;
    port->kill = zelt_io_kill;
    port->flush = zelt_io_flush;
    port->set_timeout = zelt_io_set_timeout;
    port->get_timeout = zelt_io_get_timeout;
    port->write = zelt_io_write;
    port->read = zelt_io_read;
    port->readexist = zelt_io_readexist;
    port->control = zelt_io_control;
    *out = port;
    return ZELT_IO_OK;
}

int ZELT_CALL zelt_io_port_destroy(zelt_io_port* port)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    // The driver is closed before the port is freed, so an open connection ends; the result of
    // close is ignored and the call reports success.
    io_lib_release();
    port->driver->close(port->driver->context);
    free_port(port);
    return ZELT_IO_OK;
}

int ZELT_CALL zelt_io_set_uri(zelt_io_port* port, const char* uri)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    return port->driver->set_uri(port->driver->context, uri);
}

int ZELT_CALL zelt_io_get_uri(zelt_io_port* port, char* buffer, int size, int* length)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    return port->driver->get_uri(port->driver->context, buffer, size, length);
}

int ZELT_CALL zelt_io_open(zelt_io_port* port)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    return port->driver->open(port->driver->context);
}

int ZELT_CALL zelt_io_close(zelt_io_port* port)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    return port->driver->close(port->driver->context);
}

int ZELT_CALL zelt_io_kill(zelt_io_port* port)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    return port->driver->kill(port->driver->context);
}

int ZELT_CALL zelt_io_flush(zelt_io_port* port)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    return port->driver->flush(port->driver->context);
}

int ZELT_CALL zelt_io_set_timeout(zelt_io_port* port, int read_interval, int read_multiplier,
                                  int read_constant, int write_multiplier, int write_constant,
                                  int connect)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    // A negative time-out has no meaning: it would reach the drivers' waits
    // as "no limit" or as a huge unsigned time.
    if (read_interval < 0 || read_multiplier < 0 || read_constant < 0 || write_multiplier < 0 ||
        write_constant < 0 || connect < 0)
        return ZELT_IO_ERR_PARAM;
    return port->driver->set_timeout(port->driver->context, read_interval, read_multiplier,
                                     read_constant, write_multiplier, write_constant, connect);
}

int ZELT_CALL zelt_io_get_timeout(zelt_io_port* port, zelt_io_timeouts* out)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    return port->driver->get_timeout(port->driver->context, out);
}

int ZELT_CALL zelt_io_write(zelt_io_port* port, const void* buffer, int offset, int length, int* done)
{
    const int result = check_transfer(port, done);
    if (result != ZELT_IO_OK)
        return result;
    return port->driver->write(port->driver->context, buffer, offset, length, done);
}

int ZELT_CALL zelt_io_read(zelt_io_port* port, void* buffer, int offset, int length, int* done)
{
    const int result = check_transfer(port, done);
    if (result != ZELT_IO_OK)
        return result;
    return port->driver->read(port->driver->context, buffer, offset, length, done);
}

int ZELT_CALL zelt_io_readexist(zelt_io_port* port, void* buffer, int offset, int length, int* done)
{
    const int result = check_transfer(port, done);
    if (result != ZELT_IO_OK)
        return result;
    return port->driver->readexist(port->driver->context, buffer, offset, length, done);
}

int ZELT_CALL zelt_io_control(zelt_io_port* port, int code, int reserved, const void* in, int in_size,
                              void* out, int out_size, int* returned)
{
    if (!valid(port))
        return ZELT_IO_ERR_HANDLE;
    // returned is optional; when given, it is 0 unless the driver stores a count, as with a driver
    // that only reports ZELT_IO_ERR_NOT_IMPLEMENTED.
    if (returned != nullptr)
        *returned = 0;
    return port->driver->control(port->driver->context, code, reserved, in, in_size, out, out_size,
                                 returned);
}

}  // extern "C"
