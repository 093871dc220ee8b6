#include "platform/WorkerThreads.h"

#include <atomic>

namespace {

std::atomic<int> runningNow{0};
std::atomic<int> mostAtOnce{0};

}  // namespace

WorkerThreads::Running::Running(int threads) : m_threads(threads)
{
    add(m_threads);
}

WorkerThreads::Running::~Running()
{
    remove(m_threads);
}

void WorkerThreads::add(int threads)
{
    const int now = runningNow.fetch_add(threads) + threads;
    int most = mostAtOnce.load();
    while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
    }
}

void WorkerThreads::remove(int threads)
{
    runningNow.fetch_sub(threads);
}

int WorkerThreads::running()
{
    return runningNow.load();
}

int WorkerThreads::peak()
{
    return mostAtOnce.load();
}

void WorkerThreads::resetPeak()
{
    mostAtOnce.store(runningNow.load());
}
