/*
 * Accepts only text that is exactly four dot-separated decimal numbers, each 0 to 255, and whose
 * first number lies in 1 to 223.
 */
#include "plugins/quillon/printer/discovery/PrinterAddress.h"

#include <cstddef>

bool isProbeableAddress(const std::string& text)
{
    int parts = 0;
    std::size_t pos = 0;
    int first = -1;
    while (parts < 4) {
        const std::size_t start = pos;
        int value = 0;
        // At most three digits are read per number, so "1234.0.0.0" stops after 123 and then fails
        // because a dot is missing.
        while (pos < text.size() && pos - start < 3 && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        const std::size_t digits = pos - start;
        // A lone "0" passes, but "01" or "00" fails.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) {
            return false;
        }
        if (parts == 0) {
            first = value;
        }
        ++parts;
        if (parts < 4) {
            if (pos >= text.size() || text[pos] != '.') {
                return false;
            }
            ++pos;
        }
    }
    return pos == text.size() && first >= 1 && first <= 223;
}
