// Which driver serves which port: bus names to port types, port types to
// the driver's create and free functions.
#pragma once

#include "plugins/quillon/deviceio/io_driver.h"

struct io_driver_entry {
    int type;  // zelt_io_port_type
    io_driver_create_fn create;
    io_driver_free_fn free;
};

// The port type of a URI's bus name (compared exactly), or -1 when unknown.
int io_port_type_of_bus(const char* bus);

// The driver of a port type, or null when no driver serves it.
const io_driver_entry* io_driver_of_type(int type);
