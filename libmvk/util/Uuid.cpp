/*
 * Wraps Boost's random UUID generator; a new generator object is built on each call, none kept
 * between calls.
 */
#include "libmvk/util/Uuid.h"

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_generators.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace mylib {

std::string NewUuidString()
{
    boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

} // namespace mylib
