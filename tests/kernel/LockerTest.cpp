/*
 * Checks BLocker as a lock that its holding thread may take again, and BAutolock as its holder for
 * a scope. Where a waiter is needed, the tests poll CountLockRequests until the other thread has
 * asked, and only then release or destroy the locker.
 */
#include <Autolock.h>
#include <Locker.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(LockerTest, IsRecursiveForItsHolder)
{
    BLocker locker("test");
    EXPECT_STREQ(locker.Name(), "test");
    EXPECT_FALSE(locker.IsLocked());
    EXPECT_EQ(locker.LockingThread(), -1);
    ASSERT_TRUE(locker.Lock());
    ASSERT_TRUE(locker.Lock());
    // The holder has nothing to wait for, so even a zero timeout succeeds and adds the third lock.
    EXPECT_EQ(locker.LockWithTimeout(0), B_OK);
    EXPECT_EQ(locker.CountLocks(), 3);
    EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));
    locker.Unlock();
    locker.Unlock();
    // Three locks less two unlocks leave one, so the thread still holds it.
    EXPECT_TRUE(locker.IsLocked());
    locker.Unlock();
    EXPECT_FALSE(locker.IsLocked());
    EXPECT_EQ(locker.CountLocks(), 0);
}

TEST(LockerTest, IsLockedAnswersForTheCallingThread)
{
    BLocker locker;
    ASSERT_TRUE(locker.Lock());
    bool otherSees = true;
    status_t otherTry = B_OK;
    status_t otherWait = B_OK;
    std::thread other([&] {
        otherSees = locker.IsLocked();
        // A zero timeout gives B_WOULD_BLOCK, while a wait of 20000 microseconds that runs out
        // gives B_TIMED_OUT.
        otherTry = locker.LockWithTimeout(0);
        otherWait = locker.LockWithTimeout(20000);
        // Unlock by a thread that does not hold it changes nothing.
        locker.Unlock();
    });
    other.join();
    EXPECT_FALSE(otherSees);
    EXPECT_EQ(otherTry, B_WOULD_BLOCK);
    EXPECT_EQ(otherWait, B_TIMED_OUT);
    EXPECT_TRUE(locker.IsLocked());
    locker.Unlock();
}

TEST(LockerTest, WaiterGetsTheLockWhenReleased)
{
    BLocker locker;
    ASSERT_TRUE(locker.Lock());
    std::atomic<bool> got{false};
    std::thread other([&] {
        got = locker.Lock();
        locker.Unlock();
    });
    // The holder counts as one request, so 2 means that the other thread has asked as well.
    while (locker.CountLockRequests() < 2)
        snooze(100);
    EXPECT_FALSE(got);
    locker.Unlock();
    other.join();
    EXPECT_TRUE(got);
}

TEST(LockerTest, WaitersFailOnceTheLockerIsDestroyed)
{
    auto* locker = new BLocker;
    ASSERT_TRUE(locker->Lock());
    std::atomic<int> failed{0};
    std::thread a([&] { failed += locker->Lock() ? 0 : 1; });
    std::thread b([&] { failed += locker->LockWithTimeout(B_INFINITE_TIMEOUT) == B_BAD_SEM_ID; });
    // The holder, a and b make three. Deleting sooner could let a thread call Lock on freed
    // memory.
    while (locker->CountLockRequests() < 3)
        snooze(100);
    delete locker;
    a.join();
    b.join();
    EXPECT_EQ(failed, 2);
}

TEST(LockerTest, AutolockHoldsForItsScope)
{
    BLocker locker;
    {
        BAutolock lock(locker);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(locker.IsLocked());
    }
    EXPECT_FALSE(locker.IsLocked());
    BAutolock none(static_cast<BLocker*>(nullptr));
    EXPECT_FALSE(none.IsLocked());
}
