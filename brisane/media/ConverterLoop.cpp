#include "media/ConverterLoop.h"

#include <QDebug>
#include <QPainter>
#include <chrono>
#include <utility>

#include "lumenta/LMFFMovie.h"
#include "lumenta/LMFunctions.h"
#include "media/AudioBlock.h"

namespace {

constexpr int MissLimit = 50;           // direct-road calls without a new frame
constexpr int AnswerTimeoutMs = 10000;  // a frame request never answered

}  // namespace

// The clocks and counters of the item being converted.
struct ConverterLoop::Item {
    std::shared_ptr<LMFFMovieFileOutput> writer;
    IMovie::Ptr movie;
    LMFFMovie* file = nullptr;  // the movie as a file, for the direct road
    bool direct = false;
    LMMediaTime trimStart = 0;
    LMMediaTime trimDuration = 0;
    LMMediaTime timeOffset = 0;  // output time at which the item starts
    int sampleRate = 10000;
    int frameRate = 1;
    int frameTime = 1;
    int64_t fadeInSamples = 0;
    int64_t fadeOutSamples = 0;
    int64_t itemSamples = 0;
    int64_t audioDone = 0;
    int64_t audioCarry = 0;  // samples the previous item wrote past its end
    int64_t videoUnits = 0;
    int outstanding = 0;
    int misses = 0;
    bool keySeen = false;
    LMMediaTime lastMaximum = 0;
    QElapsedTimer sinceAnswer;

    // The output's places are whole frames and an item may start between two:
    // the time of its first place on its own timeline (less than half a frame
    // before its start at the earliest) is videoTime() + placeShift.
    LMMediaTime placeShift = 0;

    LMMediaTime videoTime() const { return videoUnits * lm_default_time_base() / frameRate; }
    // The source time the current place shows.
    LMMediaTime sourceTime() const
    {
        return trimStart + qMax<LMMediaTime>(0, videoTime() + placeShift);
    }
    // Whether the current place is the item's: its middle lies before the
    // item's end, so an item ends on the place nearest its end.
    bool holdsPlace() const
    {
        const int64_t base = lm_default_time_base();
        return 2 * (videoTime() + placeShift) * frameRate + int64_t(frameTime) * base <=
               2 * trimDuration * frameRate;
    }
    LMMediaTime audioTime() const
    {
        return static_cast<LMMediaTime>(static_cast<double>(audioDone) /
                                        qMax(static_cast<double>(itemSamples), 1.0) *
                                        static_cast<double>(trimDuration));
    }
};

ConverterLoop::ConverterLoop(Job job) : m_job(std::move(job)) {}

ConverterLoop::~ConverterLoop()
{
    m_imagePool.clearPool();
}

std::shared_ptr<LMFFMovieFileOutput> ConverterLoop::writer() const
{
    std::lock_guard lock(m_writerLock);
    return m_writer;
}

IMediaItem::Ptr ConverterLoop::currentItem() const
{
    std::lock_guard lock(m_writerLock);
    return m_current;
}

bool ConverterLoop::prepare(const std::shared_ptr<LMFFMovieFileOutput>& writer, bool video)
{
    {
        std::lock_guard lock(m_writerLock);
        m_writer = writer;
    }
    if (!video || !writer) {
        return true;
    }
    for (int i = 0; i < ContextCount; ++i) {
        const std::shared_ptr<LMDrawContext> context = writer->createCGContext();
        if (!context || context->image().isNull()) {
            m_imagePool.clearPool();
            std::lock_guard lock(m_writerLock);
            m_writer.reset();
            return false;
        }
        m_imagePool.appendFreeImageContext(context);
    }
    return true;
}

void ConverterLoop::answered()
{
    ++m_answered;
    {
        std::lock_guard lock(m_frameMutex);  // no wake-up lost between test and wait
    }
    m_frameArrived.notify_all();
}

void ConverterLoop::wake()
{
    {
        std::lock_guard lock(m_frameMutex);  // no wake-up lost between test and wait
    }
    m_frameArrived.notify_all();
    m_imagePool.wakeWaiters();
}

// --- Frame provider ---

void ConverterLoop::mediaEffectImage(IMovie*, const QImage& image)
{
    fillImageBufferWithBlock([this, &image](LMDrawContext& context) { drawImage(image, context); });
}

bool ConverterLoop::takesSurfaceFrames(IMovie* movie) const
{
    return drawingSurfaceSize(movie).isValid();
}

bool ConverterLoop::takesSurfaceFields(IMovie* movie) const
{
    const auto output = writer();
    return output && output->isInterlaced() && takesSurfaceFrames(movie);
}

void ConverterLoop::mediaEffectFrame(IMovie*, const std::shared_ptr<const AVFrame>& frame)
{
    fillImageBufferWithBlock([&frame](LMDrawContext& context) { context.setSurfaceFrame(frame); });
}

QSize ConverterLoop::drawingSurfaceSize(IMovie*) const
{
    const auto output = writer();
    if (!output || !output->isVideoOpen()) {
        return {};
    }
    const LMFFMovieFileOutputFormat format = output->movieFormat();
    return {format.width, format.height};
}

void ConverterLoop::fillImageBufferWithBlock(const std::function<void(LMDrawContext&)>& block)
{
    int drop = m_answersToDrop.load();
    while (drop > 0 && !m_answersToDrop.compare_exchange_weak(drop, drop - 1)) {
    }
    if (drop > 0) {
        // Its request was given up on and written as black already.
        answered();
        return;
    }
    // Woken as soon as the loop gives a context back, or by a cancel or the
    // loop's end (an answer that came too late), which drop the frame.
    if (VCImagePool::Context context = m_imagePool.waitForFreeImageContext(
            [this] { return m_closed.load() || m_job.isCanceled(); })) {
        block(*context);
        m_imagePool.appendBufferedImageContext(context);
    }
    answered();
}

void ConverterLoop::drawImage(const QImage& image, LMDrawContext& context) const
{
    const auto output = writer();
    if (image.isNull() || image.width() < 1) {
        context.image().fill(Qt::black);
        return;
    }
    if (output) {
        output->drawImage(image, context);
    } else {
        QPainter painter(&context.image());
        painter.drawImage(QRect(QPoint(0, 0), context.image().size()), image);
    }
}

// --- Waiting ---

void ConverterLoop::waitForFrame(int milliseconds)
{
    std::unique_lock lock(m_frameMutex);
    m_frameArrived.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] {
        return m_imagePool.bufferedCount() > 0 || m_job.isCanceled();
    });
}

void ConverterLoop::waitForAnswers()
{
    std::unique_lock lock(m_frameMutex);
    m_frameArrived.wait_for(lock, std::chrono::milliseconds(AnswerTimeoutMs),
                            [this] { return m_answered.load() >= m_requested.load(); });
}

void ConverterLoop::waitWhileHeld()
{
    std::unique_lock lock(m_frameMutex);
    m_frameArrived.wait(lock, [this] { return m_job.isRunning() || m_job.isCanceled(); });
}

// --- The loop ---

void ConverterLoop::run(const Road& road)
{
    m_road = road;
    const auto output = writer();
    const LMFFAudioFormat audioFormat = output ? output->audioInputFormat() : LMFFAudioFormat{};
    const int channels = qMax(1, lm_get_channel_layout_nb_channels(audioFormat.channel_layout));
    m_audioBuffer.assign(static_cast<size_t>(AudioBlock::Frames) * channels, 0.0f);
    m_currentIndex = 0;
    try {
        LMMediaTime timeOffset = 0;
        for (const IMediaItem::Ptr& source : m_road.items) {
            {
                std::lock_guard lock(m_writerLock);
                m_current = source;
            }
            ++m_currentIndex;
            if (source->trimDuration() <= 0 || !source->movie()) {
                continue;
            }
            if (output && output->hasFailed()) {
                break;
            }
            Item item;
            item.writer = output;
            item.timeOffset = timeOffset;
            convertItem(source, item);
            timeOffset += source->trimDuration();
        }
    } catch (...) {
        close();
        throw;
    }
    close();
}

void ConverterLoop::close()
{
    waitForAnswers();
    {
        std::lock_guard lock(m_writerLock);
        m_current = nullptr;
    }
    m_closed = true;
    m_imagePool.wakeWaiters();
    m_imagePool.clearPool();
}

void ConverterLoop::convertItem(const IMediaItem::Ptr& source, Item& item)
{
    const int64_t base = lm_default_time_base();
    item.movie = source->movie();
    item.file = dynamic_cast<LMFFMovie*>(item.movie.get());
    item.direct = m_job.goesDirect(*source);
    source->updateMovieWatermarkImageIfNeeded();
    if (m_road.audio && item.writer) {
        item.sampleRate = item.writer->audioInputFormat().sample_rate;
        item.movie->configOutputFormat(item.writer->audioInputFormat());
    }
    if (m_road.video) {
        item.frameRate = m_road.format.framerate;
        item.frameTime = m_road.format.frameTime;
    }
    item.trimStart = source->trimStart();
    item.trimDuration = source->trimDuration();
    const auto samples = [&item](LMMediaTime t) {
        return static_cast<int64_t>(lm_ff_time_to_double(t) * item.sampleRate);
    };
    item.fadeInSamples = samples(source->fadeIn());
    item.fadeOutSamples = samples(source->fadeOut());
    item.itemSamples = samples(item.trimDuration);
    // Both clocks start where the output already is, so that what one item
    // wrote past its end is taken off the next and the tracks stay together.
    item.audioCarry =
        qMax<int64_t>(0, m_convertFrames.load() - item.timeOffset * item.sampleRate / base);
    item.audioDone = item.audioCarry;
    if (m_road.video && item.writer) {
        const LMMediaTime first = item.writer->video_output_time() - item.timeOffset;
        item.videoUnits = qMax<int64_t>(0, first * item.frameRate / base);
        item.placeShift = first - item.videoTime();
    }
    item.movie->setDisableVideo(!m_road.video);
    item.movie->setExportMovie(true);
    item.movie->setCopy_audio_stream(m_road.copiesAudio && m_road.audio);
    item.movie->setCopy_video_stream(m_road.copiesVideo && m_road.video);
    item.movie->setCurrentTime(item.trimStart);
    item.movie->flushOperation();
    item.keySeen = !(item.file && item.file->copy_video_stream());
    item.sinceAnswer.start();

    // A writer that has failed will not make a whole file: the job ends
    // with its reason now rather than at the end of its items.
    while (!m_job.isCanceled() && !(item.writer && item.writer->hasFailed()) && runPass(item)) {
    }
    if (item.direct && item.writer && !m_job.isCanceled() && !item.writer->hasFailed() &&
        !item.file->copy_video_stream()) {
        // Places the source's frames left empty at the item's end.
        item.writer->holdImage(item.timeOffset + item.trimDuration);
    }
    resetItem(source);
}

void ConverterLoop::resetItem(const IMediaItem::Ptr& source)
{
    const IMovie::Ptr movie = source->movie();
    movie->setDisableVideo(false);
    movie->setExportMovie(false);
    movie->setCopy_audio_stream(false);
    movie->setCopy_video_stream(false);
    movie->setCurrentTime(source->trimStart());
    movie->flushOperation();
}

bool ConverterLoop::writeOneBufferedContext(Item& item)
{
    VCImagePool::Context context = m_imagePool.getBufferedImageContext();
    if (!context) {
        return false;
    }
    if (item.writer) {
        item.writer->writeCGContext(*context);
    }
    m_imagePool.appendFreeImageContext(context);
    item.outstanding = qMax(0, item.outstanding - 1);
    item.sinceAnswer.restart();
    return true;
}

void ConverterLoop::writeBlackForUnanswered(Item& item)
{
    qWarning("A frame request went unanswered; writing black instead");
    if (VCImagePool::Context context = m_imagePool.getFreeImageContext()) {
        context->image().fill(Qt::black);
        m_imagePool.appendBufferedImageContext(context);
        ++m_answersToDrop;
        ++m_answered;
    }
    item.sinceAnswer.restart();
}

// One pass; false when the item is over.
bool ConverterLoop::runPass(Item& item)
{
    if (!m_job.isRunning()) {
        // Paused, or resumed but not started again: hold until that changes.
        waitWhileHeld();
        return true;
    }
    m_job.eachPass();
    const LMMediaTime videoTime = item.videoTime();
    const LMMediaTime audioTime = item.audioTime();
    const bool wrote = writeOneBufferedContext(item);
    if (!wrote && item.outstanding > 0 && item.sinceAnswer.elapsed() > AnswerTimeoutMs) {
        // A request the movie never answered: written as a black frame.
        writeBlackForUnanswered(item);
        return true;
    }
    const LMMediaTime maximum = item.movie->currentVideoMediaMaxTime();
    if (maximum > item.lastMaximum) {
        item.lastMaximum = maximum;
        item.misses = 0;
    }
    const bool audioOver = audioTime > item.trimDuration;
    const bool videoOver = videoTime > item.trimDuration || item.misses > MissLimit;
    if (audioOver && videoOver) {
        if (item.outstanding > 0) {
            if (!wrote) {
                waitForFrame(20);
            }
            return true;
        }
        return false;
    }
    bool videoDone = videoOver;
    if (!videoDone && item.sourceTime() > maximum && videoTime > audioTime) {
        // The decoder has not caught up yet. While the request window has
        // room the audio goes on, so that frames are asked for ahead and
        // decoding, editing, drawing and encoding overlap; only a full window
        // waits for a frame.
        videoDone = true;
        if (item.outstanding >= ContextCount) {
            if (!wrote) {
                waitForFrame(20);
            }
            return true;
        }
    }
    if (videoDone || videoTime > audioTime + lm_default_time_base()) {
        audioStep(item);
    } else {
        videoStep(item, wrote);
    }
    return true;
}

void ConverterLoop::audioStep(Item& item)
{
    const int64_t base = lm_default_time_base();
    int64_t n = AudioBlock::Frames;
    if (m_road.audio && item.writer && item.audioTime() < item.trimDuration) {
        if (m_road.copiesAudio && item.file) {
            std::unique_ptr<LMFFItem> packet = item.file->readNextAudioPacket();
            if (packet) {
                packet->set_movie_real_start_time(item.trimStart - item.timeOffset);
                item.writer->writeAudioPacket(packet.get());
                n = (item.file->currentTime() - item.trimStart) * item.sampleRate / base -
                    item.audioDone;
                n = qMax<int64_t>(n, 1);
            }
        } else {
            AudioBlock::readMovie(
                *item.movie, m_audioBuffer, AudioBlock::Frames, item.audioDone - item.audioCarry,
                item.itemSamples - item.audioCarry, item.fadeInSamples, item.fadeOutSamples);
            item.writer->writeAudioData(reinterpret_cast<const uint8_t*>(m_audioBuffer.data()));
            m_writtenAudioFrames += AudioBlock::Frames;
        }
    }
    m_convertFrames += n;
    item.audioDone += n;
}

void ConverterLoop::videoStep(Item& item, bool wroteContext)
{
    if (!m_road.video || !item.holdsPlace()) {
        item.videoUnits += item.frameTime;
        return;
    }
    if (item.direct) {
        directStep(item);
    } else if (item.outstanding < ContextCount) {
        ++item.outstanding;
        ++m_requested;
        item.movie->decodeImageAtTime(item.sourceTime(), this, false);
        item.videoUnits += item.frameTime;
    } else if (!wroteContext) {
        // Ten requests out: wait for the decoder.
        waitForFrame(20);
    }
}

void ConverterLoop::directStep(Item& item)
{
    const int64_t base = lm_default_time_base();
    bool any = false;
    const LMMediaTime realStart = item.trimStart - item.timeOffset;
    const auto output = item.writer;
    item.file->decodeImageAtTime(
        item.sourceTime(), !item.file->copy_video_stream(),
        [&](LMFFItem* packet) {
            if (!packet) {
                return;
            }
            packet->set_movie_real_start_time(realStart);
            item.keySeen = item.keySeen || packet->isKeyPacket();
            if (item.keySeen && output) {
                output->writeImage(packet);
            }
            any = true;
        },
        // A cancel stops the decoding from a key frame far before the cut.
        m_job.isCanceled);
    if (!any && output && !item.file->copy_video_stream() && !m_job.isCanceled()) {
        // The source's pictures end before the item does (a variable rate
        // stream's last frame lasts): that frame fills the rest.
        output->holdImage(item.timeOffset + item.trimDuration);
    }
    // The video clock follows what the writer placed on its timeline.
    const LMMediaTime written = output ? output->video_output_time() : 0;
    int64_t advance = (written - item.timeOffset) * item.frameRate / base - item.videoUnits;
    item.misses = any && advance > 0 ? 0 : item.misses + 1;
    item.videoUnits += qMax<int64_t>(advance, 0);
}
