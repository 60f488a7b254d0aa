// The driver of USB printer ports (bus "USB"): finds a qualifying printer
// among the present USB printer interfaces, chosen by the URI's device part
// (serial number, child node or part of its id) or its options "location",
// "portnum", or "vid" with "pid", and talks to it through the stream core.
// After each successful search the port's URI carries the options
// "location", "deviceid" (the interface path) and "sn" of the printer found.
#pragma once

#include "plugins/quillon/deviceio/dev_stream.h"

// control codes of USB ports
enum usb_control_code : int {
    USB_CONTROL_GET_GUARDED = 5,      // out[0] = 1 when the last search met the guarded device
    USB_CONTROL_SET_READ_ENABLE = 6,  // read enable = in[0]
    USB_CONTROL_GET_READ_ENABLE = 7,  // out[0] = read enable
};

struct usb_context {
    dev_stream stream;           // first: the driver's context pointer is the stream's
    unsigned char guarded;       // the last search met the guarded device
    unsigned char any;           // no selection: the first qualifying printer is taken
    char device[256];            // the URI's device part unless "DEVICE"
    char location[256];          // selection options
    char portnum[256];
    char vid[256];
    char pid[256];
    // While 0, a port whose search met the guarded device refuses reads.
    unsigned char read_enable;
};

int usb_driver_create(zelt_io_driver** out);
void usb_driver_free(zelt_io_driver* driver);
