#pragma once

#include <stdexcept>
#include <string>

namespace mylib {

// Thrown by the text conversions when their string stream fails; what()
// names the conversion ("NumToString", "TypeConversion").
class StringError : public std::runtime_error {
public:
    explicit StringError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace mylib
