#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "media/AutoTimePlayer.h"

TEST(AutoTimePlayerTest, PausedTimeNeverCounts)
{
    double now = 100.0;
    AutoTimePlayer player([&now] { return now; });
    EXPECT_FALSE(player.isPlay());
    now = 110.0;  // stopped since it was made
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.0);

    player.play();
    now = 113.0;
    EXPECT_DOUBLE_EQ(player.currentTime(), 3.0);
    player.pause();
    now = 118.0;  // a 5 s pause between two readings
    EXPECT_DOUBLE_EQ(player.currentTime(), 3.0);
    player.play();
    EXPECT_DOUBLE_EQ(player.currentTime(), 3.0);
    now = 120.0;
    EXPECT_DOUBLE_EQ(player.currentTime(), 5.0);

    player.setCurrentTime(12.5);  // while playing: continues from 12.5
    now = 121.5;
    EXPECT_DOUBLE_EQ(player.currentTime(), 14.0);

    player.pause();
    player.setCurrentTime(2.0);
    now = 200.0;
    EXPECT_DOUBLE_EQ(player.currentTime(), 2.0);
}

TEST(AutoTimePlayerTest, RunsWithTheRealClock)
{
    // The time played lies between the time slept and the time that really
    // passed, however late a busy machine wakes the test.
    QElapsedTimer passed;
    passed.start();
    AutoTimePlayer player;
    player.play();
    QThread::msleep(200);
    const double played = player.currentTime();
    EXPECT_GE(played, 0.19);
    EXPECT_LE(played, passed.elapsed() / 1000.0 + 0.01);
    player.pause();
    const double held = player.currentTime();
    QThread::msleep(50);
    EXPECT_DOUBLE_EQ(player.currentTime(), held);
}
