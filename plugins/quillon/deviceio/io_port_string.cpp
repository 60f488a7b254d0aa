#include "plugins/quillon/deviceio/io_port_string.h"

#include "plugins/quillon/deviceio/io_split.h"
#include "zelt_io.h"

#include <ctype.h>
#include <string.h>

namespace {

const int kMaxFields = 10;

void upper_case(char* text)
{
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

bool starts_with(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The field from its seventh character: "VID:0x3E91" gives "3E91". A field
// shorter than that gives an empty value rather than text beyond its end.
char* past_id_prefix(char* field)
{
    const size_t skip = 6;
    return strlen(field) >= skip ? field + skip : field + strlen(field);
}

// Options of a URI under construction, in the order they are added.
struct OptionList {
    const char* names[kMaxFields] = {};
    const char* values[kMaxFields] = {};
    int count = 0;

    void add(const char* name, const char* value)
    {
        names[count] = name;
        values[count] = value;
        ++count;
    }
};

// Field i when present and not empty, else the default.
const char* field_or(char** fields, int count, int i, const char* fallback)
{
    return i < count && fields[i][0] != '\0' ? fields[i] : fallback;
}

const char* serial_baudrate(char* field)
{
    upper_case(field);
    const char marker[] = "BAUDRATE_";
    char* found = strstr(field, marker);
    return found != nullptr ? found + sizeof marker - 1 : field;
}

// USB fields after the first select the printer: by hub port, spooler port,
// or vendor and product id; anything else names it by serial (field 2).
void usb_options(char** fields, int count, const char** device, OptionList* options)
{
    const char* location = nullptr;
    const char* portnum = nullptr;
    const char* vid = nullptr;
    const char* pid = nullptr;
    for (int i = 1; i < count; ++i) {
        char* field = fields[i];
        upper_case(field);
        if (starts_with(field, "USB"))
            portnum = field;
        else if (starts_with(field, "PORT"))
            location = field;
        else if (starts_with(field, "VID"))
            vid = past_id_prefix(field);
        else if (starts_with(field, "PID"))
            pid = past_id_prefix(field);
        else
            *device = fields[1];
    }
    if (location != nullptr)
        options->add("location", location);
    if (portnum != nullptr)
        options->add("portnum", portnum);
    if (vid != nullptr)
        options->add("vid", vid);
    if (pid != nullptr)
        options->add("pid", pid);
}

}  // namespace

int io_port_string_to_uri(char* out, int size, char* text)
{
    if (text == nullptr)
        return ZELT_IO_ERR_INVALID_SETTING;
    char* fields[kMaxFields];
    int count = 0;
    int consumed = 0;
    // Fields beyond the tenth are ignored, so a -2 here is no failure.
    io_split(text, ',', IO_SPLIT_SKIP_LEADING_BLANKS | IO_SPLIT_TRIM_TRAILING_BLANKS, fields,
             kMaxFields, &count, &consumed);
    if (count == 0)
        return ZELT_IO_ERR_INVALID_SETTING;

    // The bus is the first three characters upper-cased; "fil..." is "FILE".
    char bus[5] = {};
    strncpy(bus, fields[0], 3);
    upper_case(bus);
    if (bus[0] == 'F')
        strcat(bus, "E");

    const char* device = "DEVICE";
    OptionList options;
    int needed = 0;
    if (strcmp(bus, "COM") == 0 || strcmp(bus, "BSP") == 0) {
        needed = 2;
        if (count >= needed) {
            device = fields[0];
            options.add("baudrate", serial_baudrate(fields[1]));
            options.add("parity", field_or(fields, count, 2, "n"));
            options.add("bytesize", field_or(fields, count, 3, "8"));
            options.add("stopbits", field_or(fields, count, 4, "1"));
            options.add("flowcontrol", field_or(fields, count, 5, "n"));
        }
    } else if (strcmp(bus, "NET") == 0) {
        needed = 2;
        if (count >= needed) {
            options.add("ip", fields[1]);
            options.add("port", count >= 3 ? fields[2] : "9100");
        }
    } else if (strcmp(bus, "BT") == 0) {
        needed = 2;
        if (count >= needed) {
            options.add("address", fields[1]);
            // The printers' default pairing PIN.
            options.add("pin", count >= 3 ? fields[2] : "8602");
        }
    } else if (strcmp(bus, "USB") == 0) {
        needed = 1;
        device = nullptr;
        usb_options(fields, count, &device, &options);
    } else if (strcmp(bus, "LPT") == 0) {
        needed = 1;
        device = fields[0];
    } else if (strcmp(bus, "FILE") == 0) {
        needed = 2;
        if (count >= needed)
            options.add("filename", fields[1]);
    } else if (strcmp(bus, "BUF") == 0) {
        needed = 1;
    } else {
        return ZELT_IO_ERR_NOT_SUPPORTED;
    }
    if (count < needed)
        return ZELT_IO_ERR_INVALID_SETTING;
    return zelt_io_uri_get_str(out, size, bus, device, options.names, options.values, options.count);
}
