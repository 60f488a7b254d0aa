/*
 * Checks that StringError can be caught as std::runtime_error and that what() gives back the text
 * it was built with.
 */
#include "libmvk/error/StringError.h"

#include <gtest/gtest.h>

TEST(StringError, IsCaughtAsRuntimeErrorWithItsText)
{
    try {
        throw mylib::StringError("NumToString");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "NumToString");
        return;
    }
    FAIL() << "not caught as std::runtime_error";
}
