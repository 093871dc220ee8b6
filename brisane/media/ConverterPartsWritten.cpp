/*
 * Keeps one state per part path, each starting as Encoding, under one mutex. setEnded and
 * endRemaining move parts out of Encoding, and abandon raises a flag; each wakes every waiter
 * after letting go of the lock. waitFor sleeps until its part leaves Encoding or the flag is up.
 */
#include "media/ConverterPartsWritten.h"

ConverterPartsWritten::ConverterPartsWritten(const QStringList& parts)
{
    for (const QString& part : parts) {
        m_states.insert(part, State::Encoding);
    }
}

void ConverterPartsWritten::setEnded(const QString& part, bool written)
{
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_states.find(part);
        // An unknown path, or a part already out of Encoding, is left as it is, so the first news
        // of a part wins and no waiter is woken.
        if (found == m_states.end() || found.value() != State::Encoding) {
            return;
        }
        found.value() = written ? State::Written : State::Unwritten;
    }
    // Notified after the lock is released, so woken readers do not block at once on a mutex still
    // held.
    m_changed.notify_all();
}

void ConverterPartsWritten::endRemaining()
{
    {
        std::lock_guard lock(m_mutex);
        for (State& state : m_states) {
            if (state == State::Encoding) {
                state = State::Unwritten;
            }
        }
    }
    m_changed.notify_all();
}

void ConverterPartsWritten::abandon()
{
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_changed.notify_all();
}

bool ConverterPartsWritten::waitFor(const QString& part) const
{
    std::unique_lock lock(m_mutex);
    const auto found = m_states.constFind(part);
    if (found == m_states.constEnd()) {
        return false;
    }
    // `found` stays valid while waiting: only the constructor inserts keys, so the hash is never
    // rehashed. Once abandoned, the part's state at that moment is answered, false unless already
    // Written.
    m_changed.wait(lock, [&] { return m_abandoned || found.value() != State::Encoding; });
    return found.value() == State::Written;
}

bool ConverterPartsWritten::isWritten(const QString& part) const
{
    std::lock_guard lock(m_mutex);
    // A path that is no part counts as unwritten.
    return m_states.value(part, State::Unwritten) == State::Written;
}
