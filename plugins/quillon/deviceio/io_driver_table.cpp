// The table of bus drivers.
//
// Adding a driver: in its own files, a driver named <name> offers
//     int  <name>_driver_create(zelt_io_driver** out);  // 0 or an error code
//     void <name>_driver_free(zelt_io_driver* driver);   // releases what create made
// declared in <name>_driver.h. Include that header below and add one row per
// port type it serves to kDrivers. A port type without a row cannot be
// created: the factory reports -4 (not supported) for it.
#include "plugins/quillon/deviceio/io_driver_table.h"

#include "plugins/quillon/deviceio/bt_driver.h"
#include "plugins/quillon/deviceio/buf_driver.h"
#include "plugins/quillon/deviceio/net_driver.h"
#include "plugins/quillon/deviceio/parallel_driver.h"
#include "plugins/quillon/deviceio/serial_driver.h"
#include "plugins/quillon/deviceio/usb/usb_driver.h"

#include <string.h>

namespace {

struct BusName {
    const char* name;
    int type;
};

// In the order the factory compares them; names are case-sensitive. FILE is
// recognised so that it is refused as unsupported rather than as unknown.
const BusName kBuses[] = {
    {"COM", ZELT_IO_PORT_SERIAL},  {"BSP", ZELT_IO_PORT_SERIAL},
    {"USB", ZELT_IO_PORT_USB},     {"NET", ZELT_IO_PORT_NET},
    {"LPT", ZELT_IO_PORT_PARALLEL}, {"FILE", ZELT_IO_PORT_FILE},
    {"BT", ZELT_IO_PORT_BLUETOOTH}, {"Bluetooth", ZELT_IO_PORT_BLUETOOTH},
    {"BUF", ZELT_IO_PORT_BUFFER},
};

const io_driver_entry kDrivers[] = {
    {ZELT_IO_PORT_BUFFER, buf_driver_create, buf_driver_free},
    {ZELT_IO_PORT_NET, net_driver_create, net_driver_free},
    {ZELT_IO_PORT_BLUETOOTH, bt_driver_create, bt_driver_free},
    {ZELT_IO_PORT_SERIAL, serial_driver_create, serial_driver_free},
    {ZELT_IO_PORT_PARALLEL, parallel_driver_create, parallel_driver_free},
    {ZELT_IO_PORT_USB, usb_driver_create, usb_driver_free},
};

}  // namespace

int io_port_type_of_bus(const char* bus)
{
    if (bus == nullptr)
        return -1;
    for (const BusName& entry : kBuses) {
        if (strcmp(entry.name, bus) == 0)
            return entry.type;
    }
    return -1;
}

const io_driver_entry* io_driver_of_type(int type)
{
    for (const io_driver_entry& entry : kDrivers) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}
