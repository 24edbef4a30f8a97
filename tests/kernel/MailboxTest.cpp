/*
 * Tests the mailbox of a thread, which holds one item: send_data puts in a code, some bytes and
 * the sender's id, and receive_data takes them out and returns the code. A sender that finds it
 * full waits until the receiver reads or ends. The receiver is either a spawned thread, which
 * stays suspended until resumed, or the test thread itself.
 */
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{

// The arrays need no lock because the test reads them after wait_for_thread has seen the receiver
// end.
struct Exchange {
    std::atomic<int> received{0};
    int32 codes[2] = {};
    int64 values[2] = {};
    thread_id senders[2] = {};
};

int32 receive_two(void* data)
{
    auto* exchange = static_cast<Exchange*>(data);
    for (int i = 0; i < 2; i++) {
        exchange->codes[i] =
            receive_data(&exchange->senders[i], &exchange->values[i], sizeof(int64));
        exchange->received++;
    }
    return 0;
}

// Leaves its mailbox unread, so a second sender stays blocked until release lets the thread end.
int32 end_on_release(void* data)
{
    auto* release = static_cast<std::atomic<bool>*>(data);
    while (!release->load())
        snooze(1000);
    return 0;
}

} // namespace

TEST(MailboxTest, SenderBlocksWhileTheMailboxIsFull)
{
    Exchange exchange;
    thread_id receiver = spawn_thread(receive_two, "receiver", B_NORMAL_PRIORITY, &exchange);
    ASSERT_GT(receiver, 0);

    // The receiver is still suspended, so the first item stays in the mailbox.
    int64 first = 11;
    ASSERT_EQ(send_data(receiver, 1, &first, sizeof(first)), B_OK);
    EXPECT_TRUE(has_data(receiver));

    std::atomic<bool> secondSent{false};
    // Sent from another thread, because this one must stay free to resume the receiver.
    std::thread sender([&] {
        int64 second = 22;
        EXPECT_EQ(send_data(receiver, 2, &second, sizeof(second)), B_OK);
        secondSent = true;
    });
    // Gives the sender 50 milliseconds in which a send that does not block would set secondSent.
    snooze(50000);
    EXPECT_FALSE(secondSent);

    ASSERT_EQ(resume_thread(receiver), B_OK);
    sender.join();
    ASSERT_EQ(wait_for_thread(receiver, nullptr), B_OK);
    EXPECT_TRUE(secondSent);
    EXPECT_EQ(exchange.codes[0], 1);
    EXPECT_EQ(exchange.values[0], 11);
    EXPECT_EQ(exchange.senders[0], find_thread(nullptr));
    EXPECT_EQ(exchange.codes[1], 2);
    EXPECT_EQ(exchange.values[1], 22);
    EXPECT_NE(exchange.senders[1], find_thread(nullptr));
}

TEST(MailboxTest, ReceiverBlocksUntilDataArrives)
{
    thread_id self = find_thread(nullptr);
    bigtime_t sentAt = 0;
    std::thread sender([&] {
        snooze(50000);
        // Taken before the send, so a receive that really waited cannot return at an earlier time.
        sentAt = system_time();
        int32 value = 77;
        EXPECT_EQ(send_data(self, 'data', &value, sizeof(value)), B_OK);
    });
    thread_id from = -1;
    int32 value = 0;
    int32 code = receive_data(&from, &value, sizeof(value));
    bigtime_t receivedAt = system_time();
    sender.join();
    EXPECT_EQ(code, 'data');
    EXPECT_EQ(value, 77);
    EXPECT_GE(receivedAt, sentAt);
    EXPECT_FALSE(has_data(self));
}

TEST(MailboxTest, CopiesNoMoreThanTheBufferHolds)
{
    thread_id self = find_thread(nullptr);
    const char text[] = "abcdefgh";
    ASSERT_EQ(send_data(self, 3, text, sizeof(text)), B_OK);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The item has 9 bytes with its final zero, and 3 are copied, so the fourth x stays. The 3
    // returned is the item's code, not a byte count. The rest goes with the item; otherwise the
    // next send would find the mailbox full.
    EXPECT_EQ(receive_data(nullptr, buffer, 3), 3);
    EXPECT_EQ(std::memcmp(buffer, "abcx", 4), 0);

    ASSERT_EQ(send_data(self, 4, nullptr, 0), B_OK);
    EXPECT_EQ(receive_data(nullptr, nullptr, 0), 4);
}

TEST(MailboxTest, ErrorsInsteadOfHangs)
{
    thread_id self = find_thread(nullptr);
    EXPECT_EQ(send_data(999999, 0, nullptr, 0), B_BAD_THREAD_ID);
    EXPECT_EQ(send_data(self, 0, nullptr, 4), B_BAD_VALUE);
    EXPECT_FALSE(has_data(999999));
    ASSERT_EQ(send_data(self, 1, nullptr, 0), B_OK);
    // Waiting here would last for ever, since the thread that would have to empty the mailbox is
    // the one sending.
    EXPECT_EQ(send_data(self, 2, nullptr, 0), B_WOULD_BLOCK);
    // The refused item left the first in place, so code 1 comes out.
    EXPECT_EQ(receive_data(nullptr, nullptr, 0), 1);
}

TEST(MailboxTest, BlockedSenderFailsWhenTheReceiverEnds)
{
    std::atomic<bool> release{false};
    thread_id receiver = spawn_thread(end_on_release, "never reads", B_NORMAL_PRIORITY, &release);
    ASSERT_EQ(resume_thread(receiver), B_OK);
    char item = 'a';
    ASSERT_EQ(send_data(receiver, 0, &item, 1), B_OK);
    // 1 is neither B_OK nor the expected error, so it marks a send that has not returned yet.
    std::atomic<status_t> blocked{1};
    std::thread sender([&] { blocked = send_data(receiver, 0, &item, 1); });
    snooze(20000);
    EXPECT_EQ(blocked, 1);
    release = true;
    sender.join();
    EXPECT_EQ(blocked, B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(receiver, nullptr), B_OK);
}
