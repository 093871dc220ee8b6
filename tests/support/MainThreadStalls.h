#pragma once
// The longest time the main thread was kept from its event loop while a
// meter ran: a timer on the main thread ticks every 10 ms, and the time
// between two ticks, less what the thread spent waiting for a processor
// (the scheduler's run-queue delay, /proc/thread-self/schedstat), is what
// it spent on its own work or blocked. A busy machine delays the ticks but
// not that measure, so it tells what the program made the thread wait on,
// not the machine's speed. Main thread only.

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace testsupport {

class MainThreadStalls {
public:
    MainThreadStalls()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_last = now();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    // Milliseconds.
    double longest() const { return m_longest / 1e6; }
    // Of the longest: milliseconds on the processor, and the whole gap.
    double longestOnProcessor() const { return m_longestCpu / 1e6; }
    double longestGap() const { return m_longestWall / 1e6; }

private:
    struct Sample {
        qint64 wall = 0;    // ns
        qint64 queued = 0;  // ns waited on the run queue
        qint64 cpu = 0;     // ns on the processor
    };
    static Sample now()
    {
        Sample sample;
        sample.wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
            sample.queued = fields.value(1).toLongLong();
            sample.cpu = fields.value(0).toLongLong();
        }
        return sample;
    }
    void tick()
    {
        const Sample sample = now();
        const qint64 stall = (sample.wall - m_last.wall) - (sample.queued - m_last.queued);
        if (stall > m_longest) {
            m_longest = stall;
            m_longestCpu = sample.cpu - m_last.cpu;
            m_longestWall = sample.wall - m_last.wall;
        }
        m_last = sample;
    }

    QTimer m_timer;
    Sample m_last;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
    qint64 m_longestWall = 0;
};

}  // namespace testsupport
