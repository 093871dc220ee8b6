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

private:
    struct Sample {
        qint64 wall = 0;    // ns
        qint64 queued = 0;  // ns waited on the run queue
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
        }
        return sample;
    }
    void tick()
    {
        const Sample sample = now();
        m_longest =
            std::max(m_longest, (sample.wall - m_last.wall) - (sample.queued - m_last.queued));
        m_last = sample;
    }

    QTimer m_timer;
    Sample m_last;
    qint64 m_longest = 0;
};

}  // namespace testsupport
