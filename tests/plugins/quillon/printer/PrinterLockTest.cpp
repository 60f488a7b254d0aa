/*
 * Checks a printer object on its own, with no port open. It covers the state names, the empty
 * identity and defaults of a new object, and the use lock. That lock lets any number of shared
 * holders in but only one exclusive holder, never waits, and moves the state between working and
 * ready. The tests also show that a snapshot never waits for the use lock, and which words set the
 * reconnect type.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/PrinterState.h"

TEST(PrinterState, NamesFollowTheStates)
{
    // The name table is indexed by the state value, so its order must follow the state constants.
    EXPECT_STREQ("disconnect", PrinterStateName[PrinterDisconnected]);
    EXPECT_STREQ("ready", PrinterStateName[PrinterReady]);
    EXPECT_STREQ("working", PrinterStateName[PrinterWorking]);
}

TEST(PrinterObject, NewObjectHasNoIdentity)
{
    CZELTPrinter printer(false);
    const PrinterInfo info = printer.getInfo();
    EXPECT_EQ("", info.id);
    EXPECT_EQ(PrinterDisconnected, info.state);
    EXPECT_EQ("", info.model);
    EXPECT_EQ("", info.desc);
    EXPECT_EQ("", info.vidpid);
    EXPECT_EQ("", info.sn);
    // The description joins the empty model and the empty desc with a comma.
    EXPECT_EQ(",", printer.getDescription());
    EXPECT_FALSE(printer.isOpen());
    // A new printer starts with a delay time of 200.
    EXPECT_EQ(200, printer.delayTime());
}

TEST(PrinterUseLock, SharedHoldersKeepExclusiveOut)
{
    CZELTPrinter printer(false);
    ASSERT_TRUE(printer.tryLockShared());
    EXPECT_FALSE(printer.tryLock());
    ASSERT_TRUE(printer.tryLockShared());  // a progress query beside a download
    EXPECT_EQ(PrinterWorking, printer.state());

    printer.unlockShared();
    // The first release already reads ready, though one holder remains.
    EXPECT_EQ(PrinterReady, printer.state());
    // With one shared holder still in, the exclusive try is still refused, even though the state
    // reads ready.
    EXPECT_FALSE(printer.tryLock());

    printer.unlockShared();
    ASSERT_TRUE(printer.tryLock());
    printer.unlock();
}

TEST(PrinterUseLock, ExclusiveHolderKeepsEveryoneOutWithoutWaiting)
{
    CZELTPrinter printer(false);
    ASSERT_TRUE(printer.tryLock());
    EXPECT_EQ(PrinterWorking, printer.state());

    // Counted on the other thread, so the counter is atomic and is read only after join.
    std::atomic<int> tries{0};
    std::thread other([&] {
        // Both tries fail at once on another thread.
        if (!printer.tryLock())
            ++tries;
        if (!printer.tryLockShared())
            ++tries;
    });
    other.join();
    EXPECT_EQ(2, tries.load());
    // Both refused tries on the other thread leave the holder's working state as it was.
    EXPECT_EQ(PrinterWorking, printer.state()) << "a failed try changes nothing";

    printer.unlock();
    EXPECT_EQ(PrinterReady, printer.state());
}

TEST(PrinterUseLock, SnapshotOfAPrinterInUseIsTakenAtOnce)
{
    CZELTPrinter printer(false);
    ASSERT_TRUE(printer.tryLock());
    PrinterInfo info;
    std::thread lister([&] { info = printer.getInfo(); });
    lister.join();  // would hang if the snapshot waited for the use lock
    // The snapshot reports the working state of the locked printer.
    EXPECT_EQ(PrinterWorking, info.state);
    printer.unlock();
}

TEST(PrinterReconnectType, OnlyTheExactWordsChangeIt)
{
    CZELTPrinter printer(false);
    struct Case {
        const char* word;
        int expected;
    };
    // A word that is not an exact match leaves the previous value, so the rows depend on their
    // order. "AUTO" gives 0, "sn" keeps 0, "VIDPID" gives 1, "" keeps 1, "SN" gives 2 and "auto"
    // keeps 2.
    const Case cases[] = {{"AUTO", 0}, {"sn", 0}, {"VIDPID", 1}, {"", 1}, {"SN", 2}, {"auto", 2}};
    for (const Case& c : cases) {
        printer.setReConnectType(c.word);
        EXPECT_EQ(c.expected, printer.reConnectType()) << c.word;
    }
}
