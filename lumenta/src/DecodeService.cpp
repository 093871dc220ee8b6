/*
 * Serves one movie's frame requests on a SerialWorker. request() queues serve(), which copies the
 * edit settings and the video source out of MovieState, decodes through a VideoFrameReader that
 * opens on first use, and hands the upright decoded frame to providers that ask for it. The edited
 * answer then comes either from an EditPipeline (export requests not waited for) or from the
 * worker's own VideoEditChain. release() drops the reader, the chain and the pipeline, either on
 * idle or when asked, so the next request reopens everything.
 */
#include "DecodeService.h"

#include <QtGlobal>
#include <cstring>

#include "lumenta/IFrameProvider.h"
#include "lumenta/LMFunctions.h"

namespace lumenta {

namespace {

// Export threads capped at four, e.g. eight export threads give the chain four.
int chainThreads()
{
    return qMin(lm_get_export_threads(), 4);
}

}  // namespace

DecodeService::DecodeService(IMovie* movie, MovieState& state, std::function<void()> whenIdle)
    : m_movie(movie), m_state(state), m_whenIdle(std::move(whenIdle)), m_chain(chainThreads())
{
}

DecodeService::~DecodeService()
{
    // The worker goes first, so the tasks still queued, which use the pipeline and the reader, run
    // before the pipeline is dropped.
    m_worker.reset();
    m_pipeline.reset();
}

void DecodeService::start()
{
    // Repeated calls keep the existing worker and its idle task.
    if (m_worker) {
        return;
    }
    m_worker = std::make_unique<SerialWorker>();
    // A project keeps a movie per clip, and an open decoder holds many
    // frames: they go after a pause in requests.
    m_worker->setIdleTask(std::chrono::seconds(5), [this] {
        release();
        m_whenIdle();
    });
}

void DecodeService::request(LMMediaTime time, IFrameProvider* provider, bool wait)
{
    if (!provider) {
        return;
    }
    start();
    if (wait) {
        // A waited request passes false, so its answer is made on the worker before postAndWait
        // returns.
        m_worker->postAndWait([this, time, provider] { serve(time, provider, false); });
    } else {
        m_worker->post([this, time, provider] { serve(time, provider, true); });
    }
}

void DecodeService::releaseNow()
{
    if (m_worker) {
        m_worker->postAndWait([this] { release(); });
    }
}

void DecodeService::releaseLater()
{
    if (m_worker) {
        m_worker->post([this] { release(); });
    }
}

void DecodeService::release()
{
    m_pipeline.reset();
    m_pipelineRefused = false;
    // Fresh reader and chain instead of clearing them; with m_opened false the next decodedFrame
    // reopens, and clearing m_pipelineRefused lets the next export try for threads again.
    m_reader = VideoFrameReader();
    m_chain = VideoEditChain(chainThreads());
    m_opened = false;
}

void DecodeService::serve(LMMediaTime time, IFrameProvider* provider, bool mayPipeline)
{
    if (!provider) {
        return;
    }
    // The source is copied under the lock so that decoding runs without holding it.
    const EditSettings settings = m_state.snapshot();
    bool video = false;
    bool exporting = false;
    MovieState::Video source;
    {
        std::lock_guard lock(m_state.mutex);
        video = m_state.videoMedia != nullptr && !m_state.disableVideo;
        exporting = m_state.exportMovie;
        source = {m_state.videoMedia, m_state.videoStream, m_state.readingSpan};
    }
    const AVFrame* frame = video ? decodedFrame(source, time) : nullptr;
    if (frame) {
        handOver(frame, provider, settings.displayRotation);
    }
    // Only export requests not waited for, from providers that do not want the media image, go to
    // the pipeline.
    const bool later = mayPipeline && exporting && !provider->wantsMediaImage();
    if (EditPipeline* edits = later ? pipeline() : nullptr) {
        // The reader owns the frame and may reuse it on the next frameAt, so the pipeline gets its
        // own clone; with no frame it gets a null reference.
        FramePtr reference(frame ? av_frame_clone(frame) : nullptr);
        edits->submit(std::move(reference), m_reader.sampleAspect(frame), settings,
                      provider->drawingSurfaceSize(m_movie), provider->takesSurfaceFrames(m_movie),
                      provider->takesSurfaceFields(m_movie),
                      [this, provider](const QImage& picture,
                                       const std::shared_ptr<const AVFrame>& surfaceFrame) {
                          if (surfaceFrame) {
                              provider->mediaEffectFrame(m_movie, surfaceFrame);
                          } else {
                              provider->mediaEffectImage(m_movie, picture);
                          }
                      });
        // The pipeline's callback answers this request.
        return;
    }
    if (m_pipeline) {
        // Draining first keeps the answers in request order when this answer is made here.
        m_pipeline->drain();  // the answers before this one go first
    }
    answerHere(frame, provider, settings);
}

const AVFrame* DecodeService::decodedFrame(const MovieState::Video& video, LMMediaTime time)
{
    if (!m_opened) {
        // Set before the open is tried, so the open is attempted once per decoder lifetime
        // whatever its outcome.
        m_opened = true;
        m_reader.open(video.media->url(), video.stream.index, video.media->startTime(),
                      video.media->duration(), lm_get_export_decoder_threads(), video.span);
    }
    const AVFrame* frame = m_reader.frameAt(time);
    if (frame) {
        m_state.noteVideoTime(frame->pts);
    }
    return frame;
}

void DecodeService::handOver(const AVFrame* frame, IFrameProvider* provider, int displayRotation)
{
    const bool wantsRaw = provider->wantsMediaImage();
    // A quarter turn swaps the sides: 1920x1080 at 90 gives 1080x1920, so 8294400 bytes.
    const bool quarter = displayRotation == 90 || displayRotation == 270;
    const int width = quarter ? frame->height : frame->width;
    const int height = quarter ? frame->width : frame->height;
    const int bytes = width * height * 4;
    uint8_t* buffer = provider->movieFormatSize(m_movie, {width, height, AV_PIX_FMT_BGRA}, bytes);
    // With no buffer and no wish for the raw image there is nothing to hand over.
    if (!wantsRaw && !buffer) {
        return;
    }
    const QImage raw =
        VideoEditChain::turnedForDisplay(VideoEditChain::plainImage(frame), displayRotation);
    if (buffer && !raw.isNull()) {
        // The buffer is packed at width*4 bytes per row, while each source row is read through
        // constScanLine, which follows the image's own stride.
        for (int y = 0; y < raw.height(); ++y) {
            std::memcpy(buffer + static_cast<ptrdiff_t>(y) * raw.width() * 4, raw.constScanLine(y),
                        static_cast<size_t>(raw.width()) * 4);
        }
    }
    if (wantsRaw) {
        provider->mediaImage(m_movie, raw);
    }
}

EditPipeline* DecodeService::pipeline()
{
    if (m_pipelineRefused) {
        return nullptr;
    }
    if (!m_pipeline) {
        m_pipeline = std::make_unique<EditPipeline>(lm_get_export_threads());
    }
    // Once refused, the pipeline is not tried again until release().
    if (!m_pipeline->isRunning()) {
        // No thread of its own could be had: the frames are edited here.
        qWarning("Lumenta: no thread for editing an export's frames; editing them in turn");
        m_pipeline.reset();
        m_pipelineRefused = true;
    }
    return m_pipeline.get();
}

void DecodeService::answerHere(const AVFrame* frame, IFrameProvider* provider,
                               const EditSettings& settings)
{
    QImage edited;
    std::shared_ptr<const AVFrame> surfaceFrame;
    // With no frame the provider still gets an answer: a null image.
    if (frame) {
        edited = m_chain.apply(frame, m_reader.sampleAspect(frame), settings,
                               provider->drawingSurfaceSize(m_movie),
                               provider->takesSurfaceFrames(m_movie) ? &surfaceFrame : nullptr,
                               provider->takesSurfaceFields(m_movie));
    }
    if (surfaceFrame) {
        provider->mediaEffectFrame(m_movie, surfaceFrame);
    } else {
        provider->mediaEffectImage(m_movie, edited);
    }
}

}  // namespace lumenta
