// Which USB printers the library accepts, by the vendor and product ids in
// their upper-cased hardware ids.
#pragma once

#include <string>

enum class UsbQualification {
    none,      // not a printer the library drives
    built_in,  // on the built-in list
    pattern,   // matched a line of "vidpid_cfg.txt"
    guarded,   // the guarded device: the USB driver notes meeting it, and its
               // callers may then disable reads (control codes 5 to 7)
};

// The hardware id upper-cased, as every test below expects it.
std::string usb_upper(std::string text);

// True when the upper-cased hardware id contains an entry of the built-in
// list. The location list (zelt_io_list_usb) and zelt_io_get_vidpid use this
// list alone.
bool usb_on_built_in_list(const std::string& upper_hardware_id);

// The built-in list first, then the pattern file "vidpid_cfg.txt" of the
// current directory (read anew at every call: an id that contains one of its
// lines), then the guarded device.
UsbQualification usb_qualify(const std::string& upper_hardware_id);
