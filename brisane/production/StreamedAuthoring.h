#pragma once
// dvdauthor run over a rendering's title streams (MakeDVDVideo::titleStreams),
// each joined into its pipe as dvdauthor reads it (TitleStreamFeed): either
// once the rendering has ended, on the caller's thread, or on a thread of its
// own from the moment the rendering opens its streams while its last titles
// still encode (MakeDVDVideo::setWhenStreamsOpen), so that dvdauthor writes
// the menus and the titles' first pieces beside the encoding of the last.
//
// One result: succeeded when dvdauthor authored the disc and every stream was
// fed whole; cancelled once dvdauthor was cancelled; else failed, with
// dvdauthor's refusal, or its failure and the feed's reason.
//
// Threads: start() once, then finish() or stop(), from one thread; cancel
// of the DVDFSMake from any. A run started early that fails (not cancelled)
// calls whenFailed on its own thread, for the caller to stop the rendering
// that would feed it. The destructor stops a run still going.

#include <QList>
#include <functional>
#include <memory>
#include <thread>

#include "production/MakeDVDVideo.h"
#include "production/ProductionResult.h"

class DVDFSMake;

class StreamedAuthoring {
public:
    // `author`: prepared for the disc and the work folder (DVDFSMake::dvd).
    explicit StreamedAuthoring(std::shared_ptr<DVDFSMake> author);
    ~StreamedAuthoring();
    StreamedAuthoring(const StreamedAuthoring&) = delete;
    StreamedAuthoring& operator=(const StreamedAuthoring&) = delete;

    // Starts the run on a thread of its own; nothing when one has started
    // (or no thread can be had: finish() then runs it).
    void start(const QList<MakeDVDVideo::TitleStream>& streams, std::function<void()> whenFailed);
    bool isStarted() const { return m_thread.joinable(); }
    // The run's result: run here over `streams` when it has not started,
    // else waited for.
    ProductionResult finish(const QList<MakeDVDVideo::TitleStream>& streams);
    // Cancels a run started and waits for its end: its result (cancelled,
    // unless it failed first); cancelled when none started.
    ProductionResult stop();

    // The run itself, on the calling thread.
    static ProductionResult author(DVDFSMake& author,
                                   const QList<MakeDVDVideo::TitleStream>& streams);

private:
    std::shared_ptr<DVDFSMake> m_author;
    std::thread m_thread;
    // Written by the run's thread before it ends.
    ProductionResult m_result = ProductionResult::cancelled();
};
