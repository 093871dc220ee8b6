#pragma once
// A movie's decode requests (see IFrameProvider), served in request order on
// one worker thread of the movie, each answered exactly once: the frame at
// the time asked for, edited with the movie's edits as they are when the
// request is served (a null picture when the movie has no video, its video
// is disabled or no frame is there). A provider that wants the media image
// gets the decoded frame too, turned upright, before the edited picture.
//
// While the movie is exported, requests not waited for are edited on an
// EditPipeline of their own threads, side by side, and answered from there,
// still in order; when those threads cannot be had they are edited on the
// worker, in turn (logged once). The decoder opens at the first request
// and is dropped when requests pause for a while (then `whenIdle` runs on
// the worker too), when an export ends, and by releaseNow().
//
// request() and the release calls may come from any thread; what they
// queue runs on the worker. The destructor answers what is queued, then
// joins the worker and the editing threads.

#include <functional>
#include <memory>

#include "EditPipeline.h"
#include "MovieState.h"
#include "SerialWorker.h"
#include "VideoEditChain.h"
#include "VideoFrameReader.h"

class IFrameProvider;
class IMovie;

namespace lumenta {

class DecodeService {
public:
    // `movie` is named to the providers; `state` is read for each request.
    DecodeService(IMovie* movie, MovieState& state, std::function<void()> whenIdle);
    ~DecodeService();
    DecodeService(const DecodeService&) = delete;
    DecodeService& operator=(const DecodeService&) = delete;

    // Makes the worker, unless it is made.
    void start();
    // Queues the request; with `wait`, returns once it is answered (and the
    // answer is never left to the editing threads).
    void request(LMMediaTime time, IFrameProvider* provider, bool wait);
    // Drops the decoder after the requests queued before: now, waiting for
    // them, or later.
    void releaseNow();
    void releaseLater();

private:
    // `mayPipeline`: the caller does not wait for the answer, so an export
    // may edit the frame on the pipeline and answer later (still in order).
    void serve(LMMediaTime time, IFrameProvider* provider, bool mayPipeline);
    // The decoded frame at `time`, null for none; owned by the reader.
    const AVFrame* decodedFrame(const MovieState::Video& video, LMMediaTime time);
    // Hands the provider the decoded frame turned upright, where it asks.
    void handOver(const AVFrame* frame, IFrameProvider* provider, int displayRotation);
    // The pipeline for the export's frames; null when its threads could not
    // be had.
    EditPipeline* pipeline();
    // Edits the frame on the worker and answers.
    void answerHere(const AVFrame* frame, IFrameProvider* provider, const EditSettings& settings);
    // Only on the worker.
    void release();

    IMovie* m_movie;  // not owned
    MovieState& m_state;
    std::function<void()> m_whenIdle;

    // Touched only on the worker.
    VideoFrameReader m_reader;
    VideoEditChain m_chain;
    bool m_opened = false;
    // Edits the frames of an export side by side; made on the first request
    // of an export, dropped with the decoder.
    std::unique_ptr<EditPipeline> m_pipeline;
    bool m_pipelineRefused = false;  // its threads could not be had

    // Last member: destroyed first, answering what is still queued.
    std::unique_ptr<SerialWorker> m_worker;
};

}  // namespace lumenta
