#include "libmvk/error/Exception.h"

namespace mylib {

Exception::Exception() = default;

// A null text is taken as empty rather than handed to std::string.
Exception::Exception(const char* subject, const char* message)
    : subject_(subject ? subject : ""), message_(message ? message : "")
{
}

Exception::~Exception() = default;

} // namespace mylib
