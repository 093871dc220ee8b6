/*
 * Implements the pool's two locked lists. take and append do the shared work under one list's
 * lock, and the public getters and appenders only pick the free or the filled list for them.
 * append notifies the list's condition variable after releasing the lock, and
 * waitForFreeImageContext sleeps on that same condition variable.
 */
#include "media/VCImagePool.h"

VCImagePool::Context VCImagePool::take(List& list)
{
    std::lock_guard lock(list.lock);
    if (list.contexts.isEmpty()) {
        return nullptr;
    }
    Context context = list.contexts.takeFirst();
    list.contexts.removeAll(context);  // a context is in a list at most once
    return context;
}

void VCImagePool::append(List& list, const Context& context)
{
    if (!context) {
        return;
    }
    {
        std::lock_guard lock(list.lock);
        list.contexts.append(context);
    }
    list.appended.notify_all();
}

VCImagePool::Context VCImagePool::getFreeImageContext()
{
    return take(m_free);
}

VCImagePool::Context VCImagePool::waitForFreeImageContext(const std::function<bool()>& giveUp)
{
    std::unique_lock lock(m_free.lock);
    // The predicate is checked under the lock before the first sleep, so a context appended or a
    // giveUp made true before the wait began is seen without a notification.
    m_free.appended.wait(lock, [&] { return !m_free.contexts.isEmpty() || giveUp(); });
    // The list is empty here only when the wait ended on giveUp. If a context is present as well,
    // it is still handed out.
    if (m_free.contexts.isEmpty()) {
        return nullptr;
    }
    Context context = m_free.contexts.takeFirst();
    m_free.contexts.removeAll(context);  // a context is in a list at most once
    return context;
}

void VCImagePool::wakeWaiters()
{
    {
        std::lock_guard lock(m_free.lock);  // no wake-up lost between a test and its wait
    }
    m_free.appended.notify_all();
}

void VCImagePool::appendFreeImageContext(const Context& context)
{
    append(m_free, context);
}

VCImagePool::Context VCImagePool::getBufferedImageContext()
{
    return take(m_buffered);
}

void VCImagePool::appendBufferedImageContext(const Context& context)
{
    append(m_buffered, context);
}

void VCImagePool::clearPool()
{
    {
        std::lock_guard lock(m_buffered.lock);
        m_buffered.contexts.clear();
    }
    std::lock_guard lock(m_free.lock);
    m_free.contexts.clear();
}

qsizetype VCImagePool::freeCount() const
{
    std::lock_guard lock(m_free.lock);
    return m_free.contexts.size();
}

qsizetype VCImagePool::bufferedCount() const
{
    std::lock_guard lock(m_buffered.lock);
    return m_buffered.contexts.size();
}
