/*
 * Runs a registry of its own per test against printers that were never opened. It covers how ids
 * are made and re-keyed, the listing order, removal, and how a take reports an absent id (null)
 * apart from a printer in use (Busy). Printers added to the registry are left to it, except one
 * that a test removes, which that test deletes itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/PrinterRegistry.h"

namespace {

// A registry of its own per test, so the library's global one stays clean.
class PrinterRegistryTest : public ::testing::Test {
protected:
    PrinterBase* printer()
    {
        // Owned by the registry once added; clear() deletes it.
        return createPrinter(false);
    }
    // Each test gets a fresh registry, which owns the printers still in it when the test ends.
    PrinterRegistry registry;
};

}  // namespace

TEST_F(PrinterRegistryTest, AddGivesTheSameIdOnceEntered)
{
    PrinterBase* p = printer();
    const std::string id = registry.add(p);
    ASSERT_EQ(",,", id.substr(0, 2));
    EXPECT_EQ(2u + 36u, id.size()) << id;  // model "", ",", desc "", ",", UUID
    // Adding the same printer again makes no new entry and returns its existing id.
    EXPECT_EQ(id, registry.add(p));
    EXPECT_EQ(id, p->getId());
    EXPECT_EQ(id, registry.idOf(p));
    EXPECT_EQ(1u, registry.list().size());
}

TEST_F(PrinterRegistryTest, ListFollowsIdOrderAndRemoveForgets)
{
    PrinterBase* first = printer();
    PrinterBase* second = printer();
    PrinterBase* third = printer();
    registry.assignId(first, "c");
    registry.assignId(second, "a");
    registry.assignId(third, "b");

    // The list is ordered by id, not by the order the printers were added in.
    auto infos = registry.list();
    ASSERT_EQ(3u, infos.size());
    EXPECT_EQ("a", infos[0].id);
    EXPECT_EQ("b", infos[1].id);
    EXPECT_EQ("c", infos[2].id);

    // Removing an unknown id reports false and changes nothing.
    EXPECT_FALSE(registry.removeById("z"));
    EXPECT_EQ(3u, registry.list().size());
    EXPECT_TRUE(registry.removeById("b"));
    // A removed printer loses its id and is no longer the registry's, so the test deletes it.
    EXPECT_EQ("", third->getId());
    EXPECT_EQ(2u, registry.list().size());
    delete third;
}

TEST_F(PrinterRegistryTest, TakeTellsAbsentFromBusy)
{
    PrinterBase* p = printer();
    registry.assignId(p, "id");
    // An absent id gives null from both kinds of take.
    EXPECT_EQ(nullptr, registry.takeExclusive("other"));
    EXPECT_EQ(nullptr, registry.takeShared("other"));

    // Shared takes stack while excluding an exclusive take, and each one needs its own
    // unlockShared.
    ASSERT_EQ(p, registry.takeShared("id"));  // a running download
    EXPECT_EQ(PrinterRegistry::Busy, registry.takeExclusive("id"));
    ASSERT_EQ(p, registry.takeShared("id"));
    p->unlockShared();
    p->unlockShared();

    // While a printer is held exclusively, every further take, shared or exclusive, is Busy.
    ASSERT_EQ(p, registry.takeExclusive("id"));
    EXPECT_EQ(PrinterRegistry::Busy, registry.takeShared("id"));
    EXPECT_EQ(PrinterRegistry::Busy, registry.takeExclusive("id"));
    p->unlock();
}

TEST_F(PrinterRegistryTest, AssignIdRekeysThePrinter)
{
    PrinterBase* p = printer();
    const std::string old = registry.add(p);
    registry.assignId(p, "caller's id");
    // After re-keying, the old id finds nothing and the printer is listed once under the new id.
    EXPECT_EQ(nullptr, registry.takeExclusive(old));
    EXPECT_EQ("caller's id", p->getId());
    EXPECT_EQ(1u, registry.list().size());
}

TEST_F(PrinterRegistryTest, FindOpenMatchesNothingWithoutModelAndDesc)
{
    registry.add(printer());
    // The printer has an empty model and desc, so only an empty query finds it; an empty result
    // means no match.
    EXPECT_EQ("", registry.findOpen("ANY", "BUF"));
    EXPECT_NE("", registry.findOpen("", ""));
}
