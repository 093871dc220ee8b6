/*
 * Keeps a least-recently-used list of open thumbnail readers under one mutex, releasing older ones
 * once the list is longer than kept.
 */
#include "OpenThumbnailReaders.h"

#include "ThumbnailReader.h"

namespace lumenta {

OpenThumbnailReaders& OpenThumbnailReaders::instance()
{
    static auto* const readers = new OpenThumbnailReaders;
    return *readers;
}

void OpenThumbnailReaders::used(ThumbnailReader* reader)
{
    std::lock_guard lock(m_mutex);
    m_order.removeOne(reader);
    m_order.append(reader);
    // Walks from the oldest and never reaches the reader just appended; a reader whose release
    // fails is skipped, so the list may stay above kept, and after a removal the index stays put
    // because the next entry shifts into it.
    for (qsizetype i = 0; m_order.size() > kept && i < m_order.size() - 1;) {
        if (!m_order[i]->releaseUnlessBusy()) {
            ++i;
            continue;
        }
        m_order.removeAt(i);
    }
}

void OpenThumbnailReaders::closeIdle()
{
    std::lock_guard lock(m_mutex);
    m_order.removeIf([](ThumbnailReader* reader) { return reader->releaseUnlessBusy(); });
}

void OpenThumbnailReaders::forget(ThumbnailReader* reader)
{
    std::lock_guard lock(m_mutex);
    m_order.removeOne(reader);
}

}  // namespace lumenta
