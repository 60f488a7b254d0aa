#pragma once

#include <string>

namespace mylib {

// A new random (version 4) UUID as 36 lower-case characters in the groups
// 8-4-4-4-12; the generator is seeded from the system's cryptographic
// random source on every call.
std::string NewUuidString();

} // namespace mylib
