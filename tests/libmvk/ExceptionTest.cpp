/*
 * Checks that mylib::Exception has empty texts by default, keeps its own copies of subject and
 * message, and that both survive a throw and a rethrow.
 */
#include "libmvk/error/Exception.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Exception, DefaultConstructedHasEmptyTexts)
{
    const mylib::Exception e;
    EXPECT_EQ(e.subject(), "");
    EXPECT_EQ(e.message(), "");
}

TEST(Exception, CopiesTheTextsItIsGiven)
{
    char path[] = "C:/data/font.bin";
    char message[] = "CAN NOT OPEN FILE";
    const mylib::Exception e(path, message);
    // Overwrites the source buffers but leaves their terminators, so a text still pointing into
    // them would read as x's and y's.
    std::memset(path, 'x', sizeof path - 1);
    std::memset(message, 'y', sizeof message - 1);
    EXPECT_EQ(e.subject(), "C:/data/font.bin");
    EXPECT_EQ(e.message(), "CAN NOT OPEN FILE");
}

TEST(Exception, SurvivesThrowByValueAndRethrow)
{
    try {
        try {
            throw mylib::Exception("a.bin", "CAN NOT READ FILE");
        } catch (...) {
            throw;
        }
    } catch (const mylib::Exception& e) {
        EXPECT_EQ(e.subject(), "a.bin");
        EXPECT_EQ(e.message(), "CAN NOT READ FILE");
        return;
    }
    FAIL() << "exception lost";
}
