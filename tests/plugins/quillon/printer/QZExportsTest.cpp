// The exports answer a failure inside with a code: no C++ exception may
// reach a C caller.
#include <gtest/gtest.h>

#include "qz_printer.h"
#include "tests/plugins/quillon/printer/FailingAllocation.h"

using namespace printertest;

TEST(QZExports, MonitorRegistrationWithoutMemoryAnswers606)
{
    auto callback = [](void*, const char*, int) -> int { return 0; };
    long long id = 0;
    bool thrown = false;
    failAllocation();
    try {
        id = QZAddUSBMonitor(callback, nullptr);
    } catch (...) {
        thrown = true;
    }
    EXPECT_TRUE(allowAllocations()) << "the registration allocated nothing";
    EXPECT_FALSE(thrown) << "an exception left QZAddUSBMonitor";
    EXPECT_EQ(606, id);
}
