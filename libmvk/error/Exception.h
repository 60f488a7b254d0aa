#pragma once

#include <string>

namespace mylib {

// The library's own exception: what failed (the file readers put the file
// path here) and why. Thrown by value; catchers in the system are catch-all
// handlers, the accessors serve diagnostics and tests.
class Exception {
public:
    Exception();
    Exception(const char* subject, const char* message);
    virtual ~Exception();

    const std::string& subject() const { return subject_; }
    const std::string& message() const { return message_; }

private:
    std::string subject_;
    std::string message_;
};

} // namespace mylib
