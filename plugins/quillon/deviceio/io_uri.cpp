// Port URIs: "zelt:/dev/bus/<bus>/<device>[?name=value{+name=value}]".
// Everything is case-sensitive and nothing is escaped, so a value cannot
// hold "+" and a name cannot hold "=".
#include "zelt_io.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kScheme[] = "zelt:/dev/bus/";
const int kMaxOptions = 8;
const int kMaxText = 255;

// Writes canonical text piece by piece; with a null buffer it only counts,
// so that a text that does not fit can be refused before anything is written.
class TextWriter {
public:
    explicit TextWriter(char* buffer) : buffer_(buffer) {}
    void put(const char* piece)
    {
        const size_t n = strlen(piece);
        if (buffer_ != nullptr)
            memcpy(buffer_ + used_, piece, n);
        used_ += n;
    }
    size_t used() const { return used_; }

private:
    char* buffer_;
    size_t used_ = 0;
};

void write_canonical(TextWriter& out, const char* bus, const char* device,
                     const char* const* names, const char* const* values, int count)
{
    out.put(kScheme);
    out.put(bus);
    out.put("/");
    out.put(device != nullptr ? device : "DEVICE");
    bool first = true;
    for (int i = 0; i < count; ++i) {
        if (values[i] == nullptr)
            continue;
        out.put(first ? "?" : "+");
        out.put(names[i]);
        out.put("=");
        out.put(values[i]);
        first = false;
    }
}

// Parts that would make text no parser reads back ("zelt:/dev/bus//X",
// "?=1.2.3.4"): a missing bus, missing option arrays, a value without a name.
bool parts_are_complete(const char* bus, const char* const* names, const char* const* values,
                        int count)
{
    if (bus == nullptr || count < 0)
        return false;
    if (count == 0)
        return true;
    if (names == nullptr || values == nullptr)
        return false;
    for (int i = 0; i < count; ++i) {
        if (values[i] != nullptr && names[i] == nullptr)
            return false;
    }
    return true;
}

// Parses the options after "?"; the record's text is split in place.
int parse_options(zelt_io_uri* uri, char* rest)
{
    for (;;) {
        // A trailing "?" or "+", or a last "name=" without its value.
        if (*rest == '\0')
            return ZELT_IO_ERR_PARAM;
        char* equals = strchr(rest, '=');
        if (equals == nullptr)
            return ZELT_IO_OK;  // trailing text without "=" is ignored
        if (uri->count == kMaxOptions)
            return ZELT_IO_ERR_PARAM;
        *equals = '\0';
        char* value = equals + 1;
        if (*value == '\0')
            return ZELT_IO_ERR_PARAM;
        uri->options[uri->count].name = rest;
        uri->options[uri->count].value = value;
        ++uri->count;
        char* plus = strchr(value, '+');
        if (plus == nullptr)
            return ZELT_IO_OK;
        *plus = '\0';
        rest = plus + 1;
    }
}

}  // namespace

extern "C" {

void ZELT_CALL zelt_io_uri_clear(zelt_io_uri* uri)
{
    if (uri != nullptr)
        memset(uri, 0, sizeof *uri);
}

int ZELT_CALL zelt_io_uri_from_str(zelt_io_uri* uri, const char* text)
{
    if (uri == nullptr)
        return ZELT_IO_ERR_PARAM;
    zelt_io_uri_clear(uri);
    if (text == nullptr)
        return ZELT_IO_ERR_PARAM;
    if (strlen(text) > static_cast<size_t>(kMaxText))
        return ZELT_IO_ERR_INVALID_SETTING;
    strcpy(uri->text, text);

    const size_t scheme_length = sizeof kScheme - 1;
    if (strncmp(uri->text, kScheme, scheme_length) != 0)
        return ZELT_IO_ERR_PARAM;
    char* bus = uri->text + scheme_length;
    char* slash = strchr(bus, '/');
    if (slash == nullptr)
        return ZELT_IO_ERR_PARAM;
    *slash = '\0';
    uri->bus = bus;

    char* device = slash + 1;
    char* question = strchr(device, '?');
    if (question == nullptr) {
        if (*device == '\0')
            return ZELT_IO_ERR_PARAM;
        uri->device = device;
        return ZELT_IO_OK;
    }
    // With options the device may be empty: a USB port can be chosen by
    // its location alone.
    *question = '\0';
    uri->device = device;
    return parse_options(uri, question + 1);
}

int ZELT_CALL zelt_io_uri_get_str(char* buffer, int size, const char* bus, const char* device,
                                  const char* const* names, const char* const* values, int count)
{
    if (buffer == nullptr || size < 1)
        return ZELT_IO_ERR_BUFFER;
    if (!parts_are_complete(bus, names, values, count))
        return ZELT_IO_ERR_PARAM;
    TextWriter measure(nullptr);
    write_canonical(measure, bus, device, names, values, count);
    if (measure.used() + 1 > static_cast<size_t>(size))
        return ZELT_IO_ERR_BUFFER;
    TextWriter out(buffer);
    write_canonical(out, bus, device, names, values, count);
    buffer[out.used()] = '\0';
    return ZELT_IO_OK;
}

int ZELT_CALL zelt_io_uri_to_str(const zelt_io_uri* uri, char* buffer, int size)
{
    if (uri == nullptr)
        return ZELT_IO_ERR_PARAM;
    const char* names[kMaxOptions];
    const char* values[kMaxOptions];
    const int count = uri->count < 0 ? 0 : (uri->count > kMaxOptions ? kMaxOptions : uri->count);
    for (int i = 0; i < count; ++i) {
        names[i] = uri->options[i].name;
        values[i] = uri->options[i].value;
    }
    return zelt_io_uri_get_str(buffer, size, uri->bus, uri->device, names, values, count);
}

const char* ZELT_CALL zelt_io_uri_get_option(const zelt_io_uri* uri, const char* name)
{
    if (uri == nullptr || name == nullptr)
        return nullptr;
    for (int i = 0; i < uri->count && i < kMaxOptions; ++i) {
        if (uri->options[i].name != nullptr && strcmp(uri->options[i].name, name) == 0)
            return uri->options[i].value;
    }
    return nullptr;
}

int ZELT_CALL zelt_io_uri_add_value_str(char* text, int size, const char* name, const char* value)
{
    if (text == nullptr || name == nullptr || value == nullptr || size < 1)
        return ZELT_IO_ERR_PARAM;
    const size_t used = strnlen(text, static_cast<size_t>(size));
    if (used == static_cast<size_t>(size))
        return ZELT_IO_ERR_PARAM;  // no terminator within the buffer
    const char* separator = memchr(text, '?', used) != nullptr ? "+" : "?";
    // An addition that does not fit leaves the text unchanged.
    const size_t needed = used + 1 + strlen(name) + 1 + strlen(value) + 1;
    if (needed > static_cast<size_t>(size))
        return ZELT_IO_ERR_BUFFER;
    snprintf(text + used, static_cast<size_t>(size) - used, "%s%s=%s", separator, name, value);
    return ZELT_IO_OK;
}

int ZELT_CALL zelt_io_uri_add_value_int(char* text, int size, const char* name, int value)
{
    char digits[16];
    snprintf(digits, sizeof digits, "%d", value);
    return zelt_io_uri_add_value_str(text, size, name, digits);
}

}  // extern "C"
