/*
 * Builds the USB printer port driver on top of the stream core. set_uri turns a parsed URI into
 * selection fields. open searches with them, stores the found interface path, writes the found
 * printer's options into the URI, then opens the stream. Reads go through a gate that refuses them
 * while the last search met the guarded device and read enable is 0. Control codes read the
 * guarded flag and read enable, and set read enable. create leaves any at 1, so an open without
 * set_uri takes the first qualifying printer.
 */
#include "plugins/quillon/deviceio/usb/usb_driver.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "plugins/quillon/deviceio/usb/usb_device_search.h"

namespace {

constexpr std::size_t path_limit = 254;

usb_context* as_usb(void* ctx) {
    return static_cast<usb_context*>(ctx);
}

void copy_text(char (&to)[256], const char* from) {
    std::snprintf(to, sizeof to, "%s", from ? from : "");
}

// A failed parse returns its code before any field changes, so the previous selection and URI stay
// in force.
int usb_set_uri(void* ctx, const char* text) {
    usb_context* c = as_usb(ctx);
    zelt_io_uri uri;
    char canonical[sizeof c->stream.uri];
    if (const int rc = io_parse_port_uri(text, &uri, canonical)) return rc;

    // Every part of a parsed URI is shorter than 256 characters.
    c->any = 1;
    // Every selection field is cleared first so that no criterion from an earlier URI survives
    // into this one.
    copy_text(c->device, "");
    copy_text(c->location, "");
    copy_text(c->portnum, "");
    copy_text(c->vid, "");
    copy_text(c->pid, "");
    // location takes precedence over portnum: when both options are given, only location is kept.
    if (const char* location = zelt_io_uri_get_option(&uri, "location")) {
        copy_text(c->location, location);
        c->any = 0;
    } else if (const char* portnum = zelt_io_uri_get_option(&uri, "portnum")) {
        copy_text(c->portnum, portnum);
        c->any = 0;
    }
    const char* vid = zelt_io_uri_get_option(&uri, "vid");
    const char* pid = zelt_io_uri_get_option(&uri, "pid");
    // vid and pid count only as a pair; either one alone is ignored.
    if (vid && pid) {
        copy_text(c->vid, vid);
        copy_text(c->pid, pid);
        c->any = 0;
    }
    std::snprintf(c->stream.device, sizeof c->stream.device, "%s", uri.device);
    // The device part DEVICE means no device criterion. It is still copied into stream.device
    // above, which the search uses as device_name.
    if (std::strcmp(uri.device, "DEVICE") != 0) {
        copy_text(c->device, uri.device);
        c->any = 0;
    }
    // canonical has the size of stream.uri, so the whole buffer is copied. configured is set only
    // after every field has been written.
    std::memcpy(c->stream.uri, canonical, sizeof canonical);
    c->stream.configured = 1;
    return 0;
}

UsbSelection selection_of(const usb_context* c) {
    UsbSelection s;
    s.any = c->any != 0;
    s.device = c->device;
    s.device_name = c->stream.device;
    s.location = c->location;
    s.portnum = c->portnum;
    s.vid = c->vid;
    s.pid = c->pid;
    return s;
}

// The URI with the options of the printer found set: replaced where an
// earlier open set them, appended otherwise. A URI that would no longer be
// valid (too long, too many options) stays as it was.
void record_found_printer(dev_stream* stream, const UsbPrinterIdentity& printer) {
    zelt_io_uri uri;
    if (zelt_io_uri_from_str(&uri, stream->uri) != 0) return;
    const std::string serial = usb_instance_tail(printer.instance_id);
    const char* found_names[] = {"location", "deviceid", "sn"};
    const char* found_values[] = {printer.location.c_str(), printer.device_path.c_str(), serial.c_str()};

    // There is room for the existing options plus the three found ones; the result is dropped if
    // the total passes 8.
    const char* names[8 + 3];
    const char* values[8 + 3];
    int count = 0;
    for (int i = 0; i < uri.count; ++i) {
        names[count] = uri.options[i].name;
        values[count] = uri.options[i].value;
        ++count;
    }
    // A found option whose name already exists gets its new value in place; otherwise it is
    // appended. Example: options vid, pid, location give count 3, location is replaced, then
    // deviceid and sn are appended, for a count of 5.
    for (int f = 0; f < 3; ++f) {
        int at = 0;
        while (at < count && std::strcmp(names[at], found_names[f]) != 0) ++at;
        if (at == count) names[count++] = found_names[f];
        values[at] = found_values[f];
    }
    if (count > 8) return;
    char text[sizeof stream->uri];
    if (zelt_io_uri_get_str(text, sizeof text, uri.bus, uri.device, names, values, count) != 0) return;
    zelt_io_uri check;
    // The built text is parsed back and must yield the same option count; otherwise the stream's
    // URI is left untouched.
    if (zelt_io_uri_from_str(&check, text) != 0 || check.count != count) return;
    std::memcpy(stream->uri, text, sizeof text);
}

int usb_open(void* ctx) {
    usb_context* c = as_usb(ctx);
    const UsbSearchResult found = usb_find_device(selection_of(c));
    // guarded is updated before the error check, so a failed search still reports whether it met
    // the guarded device.
    c->guarded = found.guarded ? 1 : 0;
    if (found.code != 0) return found.code;
    // The copy is cut to path_limit, 254 characters, plus the terminator.
    std::snprintf(c->stream.path, path_limit + 1, "%s", found.chosen.device_path.c_str());
    // The selection itself stays: a printer moved to another hub port is
    // found again by its serial number, not replaced by whatever now sits
    // at the old port.
    record_found_printer(&c->stream, found.chosen);
    return dev_stream_open(&c->stream);
}

// Refusal needs both conditions: guarded exactly 1 and read_enable 0. Changing either one allows
// reads again.
bool reads_refused(const usb_context* c) {
    return c->guarded == 1 && c->read_enable == 0;
}

int usb_read(void* ctx, void* buffer, int offset, int length, int* done) {
    usb_context* c = as_usb(ctx);
    if (reads_refused(c)) return ZELT_IO_ERR_NOT_IMPLEMENTED;
    return dev_stream_read(&c->stream, buffer, offset, length, done);
}

int usb_readexist(void* ctx, void* buffer, int offset, int length, int* done) {
    usb_context* c = as_usb(ctx);
    if (reads_refused(c)) return ZELT_IO_ERR_NOT_IMPLEMENTED;
    return dev_stream_readexist(&c->stream, buffer, offset, length, done);
}

int usb_control(void* ctx, int code, int, const void* in, int in_size, void* out, int out_size,
                int* returned) {
    usb_context* c = as_usb(ctx);
    switch (code) {
        case USB_CONTROL_GET_GUARDED:
        case USB_CONTROL_GET_READ_ENABLE:
            // Both get codes write a single byte and report 1 byte returned, so out needs at least
            // one byte.
            if (!out || out_size <= 0) return ZELT_IO_ERR_BUFFER;
            *static_cast<unsigned char*>(out) = code == USB_CONTROL_GET_GUARDED ? c->guarded : c->read_enable;
            if (returned) *returned = 1;
            return 0;
        case USB_CONTROL_SET_READ_ENABLE:
            if (!in || in_size <= 0) return ZELT_IO_ERR_PARAM;
            // Only the first input byte is used; any nonzero value enables reads, because
            // reads_refused tests for 0.
            c->read_enable = *static_cast<const unsigned char*>(in);
            return 0;
        default:
            return ZELT_IO_ERR_NOT_IMPLEMENTED;
    }
}

}  // namespace

int usb_driver_create(zelt_io_driver** out) {
    zelt_io_driver* driver = nullptr;
    // The context is allocated with the size of usb_context, so the fields after stream exist in
    // it.
    const int rc = dev_stream_driver_create(&driver, sizeof(usb_context), DEV_STREAM_USB);
    if (rc != 0) return rc;
    usb_context* c = as_usb(driver->context);
    // Overlapped I/O is enabled on the stream. any and read_enable start at 1, so an unconfigured
    // port takes the first qualifying printer and reads are allowed.
    c->stream.overlapped = 1;
    c->any = 1;
    c->read_enable = 1;

    // Only these five entries are replaced; the others stay as dev_stream_driver_create left them.
    driver->set_uri = usb_set_uri;
    driver->open = usb_open;
    driver->read = usb_read;
    driver->readexist = usb_readexist;
    driver->control = usb_control;
    *out = driver;
    return 0;
}

void usb_driver_free(zelt_io_driver* driver) {
    dev_stream_driver_free(driver);
}
