#include "plugins/quillon/deviceio/usb/usb_qualification.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The maker's vendor id admits all of its products. Single models of other
// vendors are added here as "VID_vvvv&PID_pppp".
const char* const built_in_ids[] = {
    "VID_3E91&PID_",
};

constexpr int pattern_line_limit = 1000;
constexpr int pattern_length_limit = 99;

// A device that qualifies on its own terms.
const char guarded_id[] = "VID_0FE6&PID_811E";

// True when the upper-cased hardware id contains a line of the pattern file.
bool usb_matches_pattern_file(const std::string& upper_hardware_id) {
    std::FILE* file = std::fopen("vidpid_cfg.txt", "r");
    if (!file) return false;
    bool found = false;
    // A line longer than the limit is read as several patterns.
    char line[pattern_length_limit + 1];
    for (int n = 0; !found && n < pattern_line_limit && std::fgets(line, sizeof line, file); ++n) {
        line[std::strcspn(line, "\r\n")] = '\0';
        // An empty pattern would admit every USB printer of every vendor.
        if (line[0] != '\0' && upper_hardware_id.find(line) != std::string::npos) found = true;
    }
    std::fclose(file);
    return found;
}

}  // namespace

std::string usb_upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool usb_on_built_in_list(const std::string& upper_hardware_id) {
    for (const char* id : built_in_ids)
        if (upper_hardware_id.find(id) != std::string::npos) return true;
    return false;
}

UsbQualification usb_qualify(const std::string& upper_hardware_id) {
    if (usb_on_built_in_list(upper_hardware_id)) return UsbQualification::built_in;
    if (usb_matches_pattern_file(upper_hardware_id)) return UsbQualification::pattern;
    if (upper_hardware_id.find(guarded_id) != std::string::npos) return UsbQualification::guarded;
    return UsbQualification::none;
}
