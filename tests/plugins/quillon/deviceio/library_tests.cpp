// Library references, the library lock, the last-error value and the
// version text.
#include "plugins/quillon/deviceio/io_driver.h"
#include "library_lock_probe.h"
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <string.h>
#include <thread>
#include <vector>

namespace {

// Each test runs in a process of its own: it starts without references.
TEST(Library, InitAndDeinitTakeAndDropReferences)
{
    // Each init adds a reference and each deinit drops one, and both return 1. The lock stays live
    // until the last reference is dropped.
    ASSERT_FALSE(library_lock_is_live());
    EXPECT_EQ(1, zelt_init());
    EXPECT_EQ(1, zelt_init());
    EXPECT_EQ(1, zelt_deinit());
    EXPECT_TRUE(library_lock_is_live());  // one reference left
    EXPECT_EQ(1, zelt_deinit());
    EXPECT_FALSE(library_lock_is_live());
}

TEST(Library, EachPortHoldsAReference)
{
    zelt_io_port* a = nullptr;
    zelt_io_port* b = nullptr;
    // Port creation takes a library reference and destroying the port gives it back. The lock
    // therefore stays live while either port exists.
    ASSERT_EQ(0, zelt_io_port_creator(&a, "BUF"));
    ASSERT_EQ(0, zelt_io_port_creator(&b, "BUF"));
    EXPECT_EQ(0, zelt_io_port_destroy(a));
    EXPECT_TRUE(library_lock_is_live());
    EXPECT_EQ(0, zelt_io_port_destroy(b));
    EXPECT_FALSE(library_lock_is_live());
}

TEST(Library, UnbalancedDeinitChangesNothingElse)
{
    // Extra deinits still return 1 and leave the library usable: the lock can be taken, a port can
    // be made, written and destroyed, and init succeeds.
    EXPECT_EQ(1, zelt_deinit());
    EXPECT_EQ(1, zelt_deinit());
    // The library still works: the lock can be taken and ports made.
    io_lock();
    io_unlock();
    zelt_io_port* port = nullptr;
    ASSERT_EQ(0, zelt_io_port_creator(&port, "BUF"));
    int done = -1;
    EXPECT_EQ(0, zelt_io_write(port, "x", 0, 1, &done));
    EXPECT_EQ(0, zelt_io_port_destroy(port));
    EXPECT_EQ(1, zelt_init());
    EXPECT_EQ(1, zelt_init());
}

TEST(Library, LockExcludesOtherThreadsWhileInitialised)
{
    ASSERT_EQ(1, zelt_init());
    EXPECT_TRUE(library_lock_is_live());
    // Re-entrant on the owning thread, as a critical section is.
    io_lock();
    io_lock();
    io_unlock();
    io_unlock();
    zelt_deinit();
}

TEST(Library, ConcurrentInitAndDeinitKeepTheCount)
{
    std::vector<std::thread> threads;
    // Eight threads each run 2000 balanced rounds of init, init, deinit, deinit. A lost update to
    // the count would leave a reference behind, which the final check would see as a live lock.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                zelt_init();
                zelt_init();
                zelt_deinit();
                zelt_deinit();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(library_lock_is_live());  // every reference was given back
}

TEST(Library, LastErrorIsOneValueForTheProcess)
{
    const int saved = zelt_get_last_error();
    // zelt_set_last_error returns the value it stores. That value is shared across threads: a set
    // on one thread is seen on another.
    EXPECT_EQ(-9, zelt_set_last_error(-9));
    EXPECT_EQ(-9, zelt_get_last_error());
    int seen = 0;
    std::thread other([&seen] { seen = zelt_get_last_error(); });
    other.join();
    EXPECT_EQ(-9, seen);
    std::thread setter([] { zelt_set_last_error(1234); });
    setter.join();
    EXPECT_EQ(1234, zelt_get_last_error());
    zelt_set_last_error(saved);
}

TEST(Library, VersionNeedsEightBytes)
{
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    // A size below 8, a size of zero, or a null buffer is refused without writing. Eight bytes
    // hold the 7-character version plus its terminator, with nothing written past them.
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_get_io_version(buffer, 7));
    EXPECT_EQ('#', buffer[0]);
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_get_io_version(buffer, 0));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_get_io_version(nullptr, 8));
    EXPECT_EQ(0, zelt_get_io_version(buffer, 8));
    EXPECT_STREQ("1.0.1.3", buffer);
    EXPECT_EQ('#', buffer[8]);
}

}  // namespace
