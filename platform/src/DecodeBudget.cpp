/*
 * A Reservation takes its bytes when built and gives them back when destroyed; take sleeps on
 * m_freed until a give wakes every waiter to test again.
 */
#include "DecodeBudget.h"

DecodeBudget::DecodeBudget(qint64 bytes) : m_bytes(bytes) {}

DecodeBudget::Reservation::Reservation(DecodeBudget& budget, qint64 bytes)
    : m_budget(budget), m_bytes(bytes)
{
    m_budget.take(m_bytes);
}

DecodeBudget::Reservation::~Reservation()
{
    m_budget.give(m_bytes);
}

void DecodeBudget::take(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    // With a budget of 100 and 60 reserved, a request of 50 waits and one of 40 goes ahead.
    while (m_reserved > 0 && m_reserved + bytes > m_bytes) {
        m_freed.wait(&m_mutex);
    }
    m_reserved += bytes;
}

void DecodeBudget::give(qint64 bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        m_reserved -= bytes;
    }
    m_freed.wakeAll();
}
