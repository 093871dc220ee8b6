/*
 * Runs the authoring (`DVDFSMake`) together with a `TitleStreamFeed` that fills the titles' pipes.
 * With `start`, this happens on a thread of its own while rendering may still run; otherwise
 * `finish` does it on the caller's thread. `finish` and `stop` both join that thread before
 * reading its result, which only the thread writes. The destructor stops any authoring still
 * running.
 */
#include "production/StreamedAuthoring.h"

#include <QDebug>
#include <system_error>
#include <utility>

#include "corvane/DVDFSMake.h"
#include "platform/WorkerThreads.h"
#include "production/TitleStreamFeed.h"

StreamedAuthoring::StreamedAuthoring(std::shared_ptr<DVDFSMake> author)
    : m_author(std::move(author))
{
}

StreamedAuthoring::~StreamedAuthoring()
{
    stop();
}

void StreamedAuthoring::start(const QList<MakeDVDVideo::TitleStream>& streams,
                              std::function<void()> whenFailed)
{
    if (isStarted()) {
        return;
    }
    try {
        m_thread = std::thread([this, streams, whenFailed = std::move(whenFailed)] {
            const WorkerThreads::Running worker;
            // `streams` is a copy taken into the thread, so it does not depend on the caller's
            // list. `whenFailed` is called on this thread.
            m_result = author(*m_author, streams);
            if (m_result.isFailed() && whenFailed) {
                whenFailed();
            }
        });
    } catch (const std::system_error& error) {
        qWarning() << "dvdauthor waits for the end of the rendering: no thread for it,"
                   << error.what();
    }
}

ProductionResult StreamedAuthoring::finish(const QList<MakeDVDVideo::TitleStream>& streams)
{
    if (!isStarted()) {
        return author(*m_author, streams);
    }
    m_thread.join();
    return m_result;
}

ProductionResult StreamedAuthoring::stop()
{
    if (!isStarted()) {
        return ProductionResult::cancelled();
    }
    m_author->cancel();
    m_thread.join();
    return m_result;
}

ProductionResult StreamedAuthoring::author(DVDFSMake& author,
                                           const QList<MakeDVDVideo::TitleStream>& streams)
{
    // When the feed cannot feed, the author is never started and the feed's own result is the
    // answer.
    TitleStreamFeed feed(streams);
    if (!feed.isFeeding()) {
        return feed.finish();
    }
    const bool authored = author.start();
    const ProductionResult fed = feed.finish();
    // The order decides which answer wins: cancelled first, then the author's refusal, then a
    // general failure with any feed failure added. Only when authoring succeeds is the feed's
    // result returned, so a failed feed still fails the run.
    if (author.isCancelled()) {
        return ProductionResult::cancelled();
    }
    if (!authored && !author.refusal().isEmpty()) {
        return ProductionResult::failed(author.refusal());
    }
    if (!authored) {
        return ProductionResult::failed(
            QStringLiteral("dvdauthor could not author the disc (see the log).") +
            (fed.isFailed() ? QLatin1Char(' ') + fed.reason() : QString()));
    }
    return fed;
}
