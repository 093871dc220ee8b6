/*
 * Counts the running worker threads process-wide in one atomic; a scoped Running adds its count
 * when built and subtracts it when destroyed.
 */
#include "platform/WorkerThreads.h"

#include <atomic>

namespace {

std::atomic<int> runningNow{0};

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
    runningNow.fetch_add(threads);
}

void WorkerThreads::remove(int threads)
{
    runningNow.fetch_sub(threads);
}

int WorkerThreads::running()
{
    return runningNow.load();
}
