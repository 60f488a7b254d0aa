/*
 * Checks that MyLambdaGuard runs its closure once when the guarded scope ends, whether by normal
 * return or by an exception. guardedWork arms a guard with a closure object over the caller's
 * counters, then either throws or marks the work done. The tests then read the run count and
 * whether the closure saw the work finished.
 */
#include "libmvk/error/MyLambdaGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts how often the closure ran and records whether the guarded work
// had finished by then.
void guardedWork(int& runs, bool& workDoneFirst, bool fail)
{
    bool workDone = false;
    class MVK_MyLambda_1f1 : public mylib::MVK_MyLambdaBase<void> {
    public:
        MVK_MyLambda_1f1(int& r, bool& seen, bool& done) : runs_(r), seen_(seen), done_(done) {}
        void run() override
        {
            ++runs_;
            // Copies workDone at the moment the guard fires, so it is true only when the scope
            // ended after the work was marked done.
            seen_ = done_;
        }

    private:
        int& runs_;
        bool& seen_;
        bool& done_;
    } release(runs, workDoneFirst, workDone);
    // Declared after release, so it is destroyed first and runs the closure while release still
    // exists.
    mylib::MyLambdaGuard guard(&release);

    EXPECT_EQ(runs, 0) << "the closure must not run before the scope ends";
    if (fail) {
        throw std::runtime_error("work failed");
    }
    workDone = true;
}

} // namespace

TEST(MyLambdaGuard, RunsClosureOnceAtNormalScopeExit)
{
    int runs = 0;
    bool workDoneFirst = false;
    guardedWork(runs, workDoneFirst, false);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(workDoneFirst);
}

TEST(MyLambdaGuard, RunsClosureOnceWhenScopeIsLeftByException)
{
    int runs = 0;
    bool workDoneFirst = true;
    EXPECT_THROW(guardedWork(runs, workDoneFirst, true), std::runtime_error);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(workDoneFirst);
}
