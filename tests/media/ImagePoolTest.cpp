/*
 * Tests the two-list context pool that passes draw contexts between a producer and a consumer.
 * Contexts start on the free list. A producer takes one, draws into it and appends it to the
 * buffered list, and the consumer takes buffered ones and appends them back to the free list. Both
 * lists are checked to hand contexts out in the order they were appended, to ignore null, and to
 * lose nothing under concurrent use. A blocking take is checked to return when a context arrives,
 * or when its give-up predicate holds after a wake.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "media/VCImagePool.h"

TEST(ImagePool, ListsAreFirstInFirstOut)
{
    VCImagePool pool;
    EXPECT_EQ(pool.getFreeImageContext(), nullptr);
    EXPECT_EQ(pool.getBufferedImageContext(), nullptr);
    EXPECT_EQ(pool.freeCount(), 0);
    auto a = std::make_shared<LMDrawContext>(4, 4);
    auto b = std::make_shared<LMDrawContext>(4, 4);
    pool.appendFreeImageContext(a);
    // A null append is ignored: after three appends the free count is 2.
    pool.appendFreeImageContext(nullptr);
    pool.appendFreeImageContext(b);
    EXPECT_EQ(pool.freeCount(), 2);
    EXPECT_EQ(pool.getFreeImageContext(), a);
    // b is still on the free list, so from here the same context sits on both lists at once.
    pool.appendBufferedImageContext(b);
    pool.appendBufferedImageContext(a);
    // a was taken above, so b is now at the front of the free list.
    EXPECT_EQ(pool.getFreeImageContext(), b);
    EXPECT_EQ(pool.getBufferedImageContext(), b);
    EXPECT_EQ(pool.getBufferedImageContext(), a);
    EXPECT_EQ(pool.getBufferedImageContext(), nullptr);
}

TEST(ImagePool, ProducerAndConsumerLoseNothing)
{
    VCImagePool pool;
    for (int i = 0; i < 10; ++i) {
        auto context = std::make_shared<LMDrawContext>(2, 2);
        context->image().fill(0);
        pool.appendFreeImageContext(context);
    }
    constexpr int Frames = 2000;
    std::thread producer([&] {
        for (int i = 0; i < Frames; ++i) {
            VCImagePool::Context context;
            // Yields until the consumer hands a context back, so with ten contexts the producer
            // runs at most ten frames ahead.
            while (!(context = pool.getFreeImageContext())) {
                std::this_thread::yield();
            }
            // The frame number goes into pixel (0,0). Only the low 24 bits are compared below, and
            // they hold every frame number under 2000.
            context->image().setPixel(0, 0, static_cast<uint>(i));
            pool.appendBufferedImageContext(context);
        }
    });
    int expected = 0;
    while (expected < Frames) {
        if (auto context = pool.getBufferedImageContext()) {
            // Each buffered context must carry the next frame number, so a dropped, repeated or
            // reordered frame fails here.
            ASSERT_EQ(static_cast<int>(context->image().pixel(0, 0) & 0xffffff), expected);
            ++expected;
            pool.appendFreeImageContext(context);
        }
    }
    producer.join();
    EXPECT_EQ(pool.freeCount(), 10);
    // One context is moved to the buffered list, so clearPool is seen to empty both lists.
    pool.appendBufferedImageContext(pool.getFreeImageContext());
    pool.clearPool();
    EXPECT_EQ(pool.freeCount(), 0);
    EXPECT_EQ(pool.bufferedCount(), 0);
}

TEST(ImagePool, WaitingTakerWakesWhenAContextComesBack)
{
    VCImagePool pool;
    // With no free context and a predicate that already says give up, the wait returns null at
    // once instead of blocking.
    EXPECT_EQ(pool.waitForFreeImageContext([] { return true; }), nullptr);
    auto context = std::make_shared<LMDrawContext>(4, 4);
    std::thread giver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pool.appendFreeImageContext(context);
    });
    // The predicate never gives up, so only the giver's append after 30 ms can end this wait.
    EXPECT_EQ(pool.waitForFreeImageContext([] { return false; }), context);
    giver.join();
    EXPECT_EQ(pool.freeCount(), 0);
}

// A taker waiting for a context that never comes is let go as soon as it is
// told to give up (a canceled job), not at some time limit.
TEST(ImagePool, WaitingTakerGivesUpWhenWoken)
{
    VCImagePool pool;
    std::atomic<bool> giveUp{false};
    std::atomic<bool> returned{false};
    // taken starts non-null, so the null check at the end shows the wait itself returned null.
    VCImagePool::Context taken = std::make_shared<LMDrawContext>(4, 4);
    std::thread taker([&] {
        taken = pool.waitForFreeImageContext([&] { return giveUp.load(); });
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // After 30 ms with nothing appended, the taker must still be blocked.
    EXPECT_FALSE(returned.load());
    // giveUp is set before the wake, so the woken taker sees it when it re-checks its predicate.
    giveUp = true;
    pool.wakeWaiters();
    taker.join();
    EXPECT_EQ(taken, nullptr);
}
