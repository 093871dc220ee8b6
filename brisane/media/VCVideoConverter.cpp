/*
 * Writes a list of media items into one output file, either on one worker thread or split into
 * picture pieces and a sound piece that separate jobs encode and a ConverterPieceJoin joins.
 * Settings are stored under m_lock by the setters; startConvert analyses the content on the
 * calling thread, marks the job running and starts a detached thread that plans pieces, converts
 * and then queues stopConvertHelper to the main thread. The flags m_skipDecodeImage and
 * m_skipDecodeAudio are set by updateConverterSpeedFast and narrowed by updateConverterContent and
 * updateConverterSpeedMode; they decide whether streams are copied rather than decoded. The status
 * is an atomic that pause, resume and cancel change from any thread by compare-exchange, and
 * output goes to a temporary file that is placed at the destination only on success.
 */
#include "media/VCVideoConverter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>

#include "lumenta/LMFunctions.h"
#include "media/ConverterDestination.h"
#include "media/ConverterPartsWritten.h"
#include "media/ConverterPieceJoin.h"
#include "media/VCMovie.h"
#include "platform/WorkerThreads.h"

namespace {

// The size of the picture as it is shown: a stream of non-square pixels (a
// camcorder's 1440 x 1080 or a DV tape's 720 x 480) is as wide as its sample
// aspect makes it.
QSizeF shownVideoSize(const IMovie& movie)
{
    // Starts from the coded size and widens it by the sample aspect of the first video stream of
    // the last video media; for example 1440 x 1080 with an aspect of 4/3 gives 1920 x 1080. An
    // aspect of zero or below leaves the width as it is.
    QSizeF size = movie.videoSize();
    const QList<LMMedia::Ptr> medias = movie.videos();
    if (!medias.isEmpty() && medias.last() && !medias.last()->videos().isEmpty()) {
        const double aspect = medias.last()->videos().first().sampleAspect;
        if (aspect > 0.0) {
            size.setWidth(size.width() * aspect);
        }
    }
    return size;
}

QString lowerExtension(const QString& path)
{
    // "clip.MP4" gives "mp4"; a path without a suffix gives an empty string, which matches no copy
    // key.
    return QFileInfo(path).suffix().toLower();
}

LMMedia::Ptr lastOf(const QList<LMMedia::Ptr>& medias)
{
    // Null for an empty list, so callers test one pointer instead of the list and its last member.
    return medias.isEmpty() ? nullptr : medias.last();
}

}  // namespace

// The loop gets four callbacks: whether the job runs, whether it is canceled, a status update, and
// whether an item's pictures may be copied, which needs m_copyImage as well as
// isCanCopyImageForMovie.
VCVideoConverter::VCVideoConverter()
    : m_loop(
          {[this] { return isRunning(); }, [this] { return isCanceled(); },
           [this] { updateConverterStatus(); },
           [this](const IMediaItem& item) { return m_copyImage && isCanCopyImageForMovie(item); }})
{
}

VCVideoConverter::~VCVideoConverter() = default;

// --- Setup ---

void VCVideoConverter::setMovies(const QList<IMediaItem::Ptr>& movies)
{
    // Every setting is read and written under m_lock, so the job's thread never sees one
    // half-written while the main thread sets it.
    std::lock_guard lock(m_lock);
    m_movies = movies;
}

QList<IMediaItem::Ptr> VCVideoConverter::movies() const
{
    std::lock_guard lock(m_lock);
    return m_movies;
}

void VCVideoConverter::setPath(const QString& path)
{
    std::lock_guard lock(m_lock);
    m_path = path;
}

QString VCVideoConverter::path() const
{
    std::lock_guard lock(m_lock);
    return m_path;
}

void VCVideoConverter::setMovieOutputFormat(const LMFFMovieFileOutputFormat& format)
{
    std::lock_guard lock(m_lock);
    m_format = format;
}

LMFFMovieFileOutputFormat VCVideoConverter::movieOutputFormat() const
{
    std::lock_guard lock(m_lock);
    return m_format;
}

void VCVideoConverter::setKeyFrameTimes(const QList<LMMediaTime>& times)
{
    std::lock_guard lock(m_lock);
    m_keyFrameTimes = times;
}

QList<LMMediaTime> VCVideoConverter::keyFrameTimes() const
{
    std::lock_guard lock(m_lock);
    return m_keyFrameTimes;
}

std::shared_ptr<LMFFMovieFileOutput> VCVideoConverter::output() const
{
    std::lock_guard lock(m_lock);
    return m_output;
}

std::shared_ptr<ConverterPieceJoin> VCVideoConverter::pieceJoin() const
{
    std::lock_guard lock(m_lock);
    return m_pieceJoin;
}

LMMediaTime VCVideoConverter::writtenVideoTime() const
{
    const auto writer = output();
    // 0 until an output exists, and 0 for an output that writes no video.
    return writer && m_hasVideo ? writer->video_output_time() : 0;
}

bool VCVideoConverter::succeeded() const
{
    std::lock_guard lock(m_lock);
    return m_succeeded;
}

QString VCVideoConverter::errorText() const
{
    std::lock_guard lock(m_lock);
    return m_error;
}

void VCVideoConverter::fail(const QString& text)
{
    qWarning().noquote() << "Conversion to" << path() << "failed:" << text;
    std::lock_guard lock(m_lock);
    // Only the first reason is kept, so a later "canceled" or cleanup error does not hide the
    // cause; each call is still logged and clears success, even after succeed().
    if (m_error.isEmpty()) {
        m_error = text;
    }
    m_succeeded = false;
}

void VCVideoConverter::succeed()
{
    std::lock_guard lock(m_lock);
    m_succeeded = true;
}

void VCVideoConverter::failForLackOfMemory()
{
    // Nothing here may allocate: no message, and a text of static storage.
    std::lock_guard lock(m_lock);
    // Same first-reason rule as fail().
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("there was not enough memory for it");
    }
    m_succeeded = false;
}

// --- Analysis ---

QList<IMediaItem::Ptr> VCVideoConverter::validMovies() const
{
    // The items expanded into their kept pieces; analysis, planning of interlacing and the loop's
    // road all read this list.
    return VCMovie::moviesFromTrimMovies(movies());
}

const QStringList& VCVideoConverter::copyCodecKeys()
{
    // Keys are "extension:kind:codec" and are matched exactly, so an entry led by "#" does not
    // accept the plain key: "mp4:video:mpeg2video", for example, is not copied.
    static const QStringList keys = {
        "mp4:video:mpeg4",   "mp4:video:h264",        "#mp4:video:mpeg2video",
        "mp4:audio:ac3",     "mp4:audio:aac",         "#mp4:audio:mp3",
        "#mp4:audio:vorbis", "m4v:video:mpeg4",       "m4v:video:h264",
        "m4v:audio:aac",     "m4v:audio:alac",        "mov:video:mpeg4",
        "mov:video:h264",    "#mov:video:mpeg2video", "#mov:video:flv",
        "#mov:video:qtrle",  "#mov:video:aic",        "#mov:video:wmv3",
        "mov:audio:aac",     "mov:audio:alac",        "mov:audio:mp3",
        "mov:audio:mp2",     "#mov:audio:ac3",        "mkv:video:h264",
        "mkv:video:mpeg4",   "mkv:audio:vorbis",      "mkv:audio:aac",
        "mkv:audio:mp3",     "avi:video:h264",        "avi:video:mpeg4",
        "avi:audio:aac",     "avi:audio:ac3",         "avi:audio:mp3",
        "flv:video:h264",    "flv:video:flv",         "flv:audio:aac",
        "flv:audio:mp3",     "wmv:video:wmv3",        "wmv:video:msmpeg4v2",
        "wmv:video:h264",    "wmv:audio:wmapro",      "wmv:audio:wmav2",
        "asf:video:wmv3",    "asf:video:msmpeg4v2",   "asf:video:h264",
        "asf:audio:wmapro",  "asf:audio:wmav2",       "mpg:video:mpeg2video",
        "#mpg:audio:mp2",    "#mpg:audio:ac3"};
    return keys;
}

bool VCVideoConverter::acceptCodecCopy(const QString& key) const
{
    const bool accepted = copyCodecKeys().contains(key);
    // Each decision is logged, as "codec 1 mp4:video:h264".
    qInfo("codec %d %s", accepted ? 1 : 0, qPrintable(key));
    return accepted;
}

bool VCVideoConverter::can_copy_codec_id(int32_t codecId, bool isVideo) const
{
    // Extensions compare without regard to case: "MP4" copies like "mp4".
    const QString key = QStringLiteral("%1:%2:%3")
                            .arg(lowerExtension(path()),
                                 isVideo ? QStringLiteral("video") : QStringLiteral("audio"),
                                 QString::fromLatin1(lm_get_codec_name_by_id(codecId)));
    return acceptCodecCopy(key);
}

void VCVideoConverter::updateConverterSpeedFast(bool video, bool audio)
{
    // These are wishes only: the analysis below can turn them off but never on.
    m_skipDecodeImage = video;
    m_skipDecodeAudio = audio;
}

void VCVideoConverter::updateConverterContent()
{
    // Sums the pieces' trimmed lengths into m_duration and sets m_hasAudio or m_hasVideo when any
    // piece has the stream; those two are never cleared here, and the copy flags only ever go from
    // true to false.
    const QList<IMediaItem::Ptr> pieces = validMovies();
    const IMovie::Ptr first = pieces.isEmpty() ? nullptr : pieces.first()->movie();
    LMMediaTime sum = 0;
    for (const auto& piece : pieces) {
        sum += piece->trimDuration();
        if (piece->hasAudio()) {
            m_hasAudio = true;
        }
        if (piece->hasVideo()) {
            m_hasVideo = true;
        }
        const IMovie::Ptr movie = piece->movie();
        // Copying is kept only while every piece shares the first piece's movie.
        if (movie != first) {
            m_skipDecodeAudio = false;
            m_skipDecodeImage = false;
        }
        // A piece without a movie forces decoding of both streams and skips the codec checks.
        if (!movie) {
            m_skipDecodeAudio = false;
            m_skipDecodeImage = false;
            continue;
        }
        if (m_skipDecodeAudio && !can_copy_codec_id(movie->audioCodec(), false)) {
            m_skipDecodeAudio = false;
        }
        if (m_skipDecodeImage && !can_copy_codec_id(movie->videoCodec(), true)) {
            m_skipDecodeImage = false;
        }
        const LMMedia::Ptr lastAudio = lastOf(movie->audios());
        // Audio is decoded when the last audio media reports a count above 1 under that key.
        if (m_skipDecodeAudio && lastAudio && lastAudio->value("audios.@count").toInt() > 1) {
            m_skipDecodeAudio = false;
        }
    }
    // Counted again from this call's pieces alone, because m_hasAudio and m_hasVideo may already
    // be true from an earlier call.
    bool anyAudio = false;
    bool anyVideo = false;
    for (const auto& piece : pieces) {
        anyAudio = anyAudio || piece->hasAudio();
        anyVideo = anyVideo || piece->hasVideo();
    }
    const QString extension = lowerExtension(path());
    // With no audio in any piece, a ".dvd" output still gets an audio track, which then has to be
    // made rather than copied.
    if (!anyAudio && extension == QLatin1String("dvd")) {
        m_hasAudio = true;  // a DVD stream always gets an audio track
        m_skipDecodeAudio = false;
    }
    // With no video in any piece, a ".dv" output still gets a video track, made by decoding, and
    // picture copying is switched off for the whole job.
    if (!anyVideo && extension == QLatin1String("dv")) {
        m_hasVideo = true;
        m_skipDecodeImage = false;
        m_copyImage = false;
    }
    // An output layout of more than two channels, such as six for 5.1, turns off audio copying.
    if (m_skipDecodeAudio &&
        lm_get_channel_layout_nb_channels(movieOutputFormat().channel_layout) > 2) {
        m_skipDecodeAudio = false;
    }
    // The total trimmed length; convertedShare measures progress against it.
    m_duration = sum;
}

bool VCVideoConverter::isNoneEditWithMovie(const IMovie& movie)
{
    // True only when nothing the movie applies would change its pictures: watermark, subtitles,
    // crop, zoom, colour, rotation and flips are each checked in turn, and the first that differs
    // from neutral answers false.
    if (!movie.watermark().isNull() || movie.hasSubtitle()) {
        return false;
    }
    const auto subtitles = movie.selectSubtitleStreams();
    if (subtitles && !subtitles->isEmpty()) {
        return false;
    }
    const QSizeF crop = movie.cropRect().size();
    const QSizeF video = movie.videoSize();
    // The crop may differ from the full frame by at most one pixel in each direction.
    if (std::abs(crop.width() - video.width()) > 1.0 ||
        std::abs(crop.height() - video.height()) > 1.0) {
        return false;
    }
    const int zoom = movie.zoomType();
    // Any zoom other than 1 counts as an edit when an aspect type is set or when the zoom is 6.
    if (zoom != 1 && (movie.aspectType() != 0 || zoom == 6)) {
        return false;
    }
    if (zoom >= 2 && zoom <= 5) {
        // Height over width, with the width floored at 1 so a zero width cannot divide by zero.
        // For zoom 3 the reference ratio is 720/1280 = 0.5625; a 1920 x 1080 output gives 0.5625
        // and passes, while 1920 x 1440 gives 0.75 and fails the 0.02 tolerance.
        auto ratio = [](const QSizeF& s) { return s.height() / qMax(s.width(), 1.0); };
        const QSizeF reference = zoom == 3   ? QSizeF(1280, 720)
                                 : zoom == 4 ? QSizeF(960, 720)
                                             : shownVideoSize(movie);
        if (std::abs(ratio(movie.outputVideoSize()) - ratio(reference)) > 0.02) {
            return false;
        }
    }
    // Each colour value must lie within 0.01 of its neutral setting: 0.5 for brightness,
    // saturation and hue, 0.25 for contrast.
    const auto differs = [](float value, double neutral) {
        return std::abs(static_cast<double>(value) - neutral) > 0.01;
    };
    if (differs(movie.brightness(), 0.5) || differs(movie.saturation(), 0.5) ||
        differs(movie.contrast(), 0.25) || differs(movie.hue(), 0.5)) {
        return false;
    }
    if (std::abs(movie.rotate()) > 0.01f) {
        return false;
    }
    return !movie.hflip() && !movie.vflip();
}

bool VCVideoConverter::isCanCopyImageForMovie(const IMediaItem& piece) const
{
    // Only an LMFFMovie with video can be copied; any other movie type answers false.
    const auto movie = std::dynamic_pointer_cast<LMFFMovie>(piece.movie());
    // A piece without pictures is composed, so that it still fills its time.
    // A stream turned by its display matrix is turned in the edit chain only.
    if (!movie || !movie->hasVideo() || !isNoneEditWithMovie(*movie) ||
        movie->displayRotation() != 0) {
        return false;
    }
    const LMMedia::Ptr lastVideo = lastOf(movie->videos());
    // A DVD source is copied only when its subtitle selection exists and is empty; a null
    // selection refuses.
    if (lastVideo && lastVideo->source() && lastVideo->source()->isDVD()) {
        const auto subtitles = movie->selectSubtitleStreams();
        return subtitles && subtitles->isEmpty();
    }
    return true;
}

bool VCVideoConverter::hasPieceKeepingFields(const QSize& frame) const
{
    // True as soon as one piece would give interlaced output, so the writer is set up for fields.
    for (const auto& piece : validMovies()) {
        const auto movie = std::dynamic_pointer_cast<LMFFMovie>(piece->movie());
        const LMMedia::Ptr video = movie ? lastOf(movie->videos()) : nullptr;
        if (!video || video->videos().isEmpty()) {
            continue;
        }
        // Taken as it is, a picture keeps its fields whatever its size; a
        // recording interlaced only part way is coded in fields throughout.
        if (m_copyImage && isCanCopyImageForMovie(*piece)
                ? video->interlacedFieldOrder(video->videos().first().index) !=
                      LMStreamInfo::FieldOrder::Progressive
                : movie->keepsFieldsOnSurface(frame)) {
            return true;
        }
    }
    return false;
}

void VCVideoConverter::updateConverterSpeedMode()
{
    // direct stays true only while every piece can be copied; the loop stops at the first refusal.
    // With no pieces it keeps m_copyImage as it is.
    bool direct = m_copyImage;
    for (const auto& piece : validMovies()) {
        if (!direct) {
            break;
        }
        direct = isCanCopyImageForMovie(*piece);
    }
    if (!direct) {
        m_skipDecodeImage = false;
        m_skipDecodeAudio = false;
    }
    // Audio is copied only alongside copied pictures.
    if (!m_skipDecodeImage) {
        m_skipDecodeAudio = false;
    }
    // Logged as "copy direct image audio", for example "copy 1 1 0".
    qInfo("copy %d %d %d", direct ? 1 : 0, m_skipDecodeImage ? 1 : 0, m_skipDecodeAudio ? 1 : 0);
}

// --- Control ---

bool VCVideoConverter::setStatusIf(const std::function<bool(int64_t)>& test,
                                   const std::function<int64_t(int64_t)>& change)
{
    // A failed compare_exchange_weak loads the fresh status into current, so the test is checked
    // again against the value actually replaced; a spurious failure only retries. Returns false
    // once the test no longer holds.
    int64_t current = m_status.load();
    while (test(current)) {
        if (m_status.compare_exchange_weak(current, change(current))) {
            return true;
        }
    }
    return false;
}

void VCVideoConverter::startConvert()
{
    if (isExecuting()) {
        m_status = StatusRunning;  // a job held by pause carries on
        m_loop.wake();
        updateConverterViewStatus();
        return;
    }
    // Content is analysed on the calling thread before the status changes and the worker starts,
    // so the worker sees settled flags.
    if (isFinished() || isCanceled()) {
        return;  // a job runs once
    }
    updateConverterContent();
    m_status = StatusRunning;
    updateConverterViewStatus();
    // The thread owns a shared pointer, so the converter outlives its callers' references until
    // the job ends; the converter must already be held by a shared_ptr.
    Ptr self = shared_from_this();
    try {
        std::thread([self] { self->startConvertHelper(); }).detach();
    } catch (const std::system_error& error) {
        fail(QStringLiteral("no thread could be started for it (%1)")
                 .arg(QString::fromLocal8Bit(error.what())));
        finishOnMainThread();
    }
}

void VCVideoConverter::pause()
{
    // The paused bit is added when the ready bit is set or the job is running; the loop, any piece
    // join and the delegate are told even when the status did not change.
    setStatusIf([](int64_t s) { return (s & StatusReady) != 0 || s == StatusRunning; },
                [](int64_t s) { return s | StatusPaused; });
    m_loop.wake();
    if (const auto join = pieceJoin()) {
        join->pause();
    }
    if (m_delegate) {
        m_delegate->converterDidPaused(this);
    }
}

void VCVideoConverter::resume()
{
    // Clears the paused bit and sets the ready bit.
    setStatusIf([](int64_t s) { return (s & StatusPaused) != 0; },
                [](int64_t s) { return (s | StatusReady) & ~int64_t(StatusPaused); });
    m_loop.wake();
    if (const auto join = pieceJoin()) {
        join->resume();
    }
    if (m_delegate) {
        m_delegate->converterDidResume(this);
    }
}

void VCVideoConverter::cancel()
{
    // Any status but finished or canceled becomes canceled.
    setStatusIf([](int64_t s) { return s != StatusFinished && s != StatusCanceled; },
                [](int64_t) { return int64_t(StatusCanceled); });
    m_loop.wake();
    if (const auto join = pieceJoin()) {
        join->cancel();
    }
}

double VCVideoConverter::convertedShare() const
{
    // A job in pieces reports the join's progress.
    if (const auto join = pieceJoin()) {
        return join->progress();
    }
    const auto writer = output();
    const int writerRate = writer ? writer->audioInputFormat().sample_rate : 0;
    // The sample rate is floored at 10000 while no writer exists. With a rate of 48000 and a
    // duration that lm_ff_time_to_double turns into 60, total is 2,880,000; 1,440,000 converted
    // frames give 0.5. The share is capped at 1.
    const double rate = qMax(writerRate, 10000);
    const auto total = static_cast<int64_t>(rate * lm_ff_time_to_double(m_duration.load()));
    return qMin(static_cast<double>(m_loop.convertedFrames()) / qMax(double(total), 1.0), 1.0);
}

std::optional<double> VCVideoConverter::secondsLeft() const
{
    // Empty until the job runs and an estimate with real progress has been made.
    return isRunning() && m_estimated ? std::optional(timeNeedUse()) : std::nullopt;
}

void VCVideoConverter::updateConverterStatus()
{
    // A title in pieces estimates as its pieces run.
    if (m_whole) {
        m_whole->updateConverterStatus();
    }
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    double previous = m_lastCalculateTime.load();
    // One estimate at a time, whichever piece comes first.
    if (now - previous <= 2.0 || !m_lastCalculateTime.compare_exchange_strong(previous, now)) {
        return;
    }
    const double current = progress();
    const double gained = current - m_lastPercentCalculated.exchange(current);
    // The first estimate has no previous time to measure from.
    if (previous > 0.0) {
        // Time spent over share gained, times share left: 0.1 gained in 4 s at 0.4 done gives 4 /
        // 0.1 x 0.6 = 24 s. With no gain the estimate is still stored, floored by 0.0001, but
        // marked as not estimated.
        m_timeNeedUse = ((now - previous) / qMax(gained, 0.0001)) * (1.0 - current);
        m_estimated = gained > 0.0;
    }
    updateProgressDisplay();
}

// --- The job's thread ---

void VCVideoConverter::startConvertHelper()
{
    // Held for the whole life of the job's thread.
    const WorkerThreads::Running worker;
    // More than one encoder means the job is split into pieces.
    if (planPieces() > 1) {
        convertInPieces();
    } else {
        convertHere();
    }
    // Reached whatever the outcome, so the delegate always hears of the end.
    finishOnMainThread();
}

void VCVideoConverter::convertHere()
{
    // Out of memory, the job fails and the program goes on; the frames still
    // asked for are answered before the output closes.
    try {
        if (!startMovieOutput()) {
            // Nothing can be written: the clocks still run through the pieces.
            m_hasAudio = false;
            m_hasVideo = false;
        }
        // The loop runs even when output failed to start, with both streams off.
        m_loop.run(road());
    } catch (const std::bad_alloc&) {
        failForLackOfMemory();
    }
    // Closed in its own try block, so the output is closed even after the loop ran out of memory.
    try {
        stopMovieOutput();
    } catch (const std::bad_alloc&) {
        failForLackOfMemory();
    }
}

void VCVideoConverter::finishOnMainThread()
{
    // A part not written by now never will be: whoever waits for it goes on.
    if (const auto written = piecesBeingWritten().written) {
        // Ends the parts-written tracker so anyone waiting for parts does not wait forever.
        written->endRemaining();
    }
    Ptr self = shared_from_this();
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main loop to queue to, so the end runs on this
    // thread.
    if (!app) {
        stopConvertHelper();
        return;
    }
    QMetaObject::invokeMethod(
        app, [self] { self->stopConvertHelper(); }, Qt::QueuedConnection);
}

void VCVideoConverter::stopConvert()
{
    // Only a running job becomes finished; a paused or canceled one keeps its status.
    setStatusIf([](int64_t s) { return s == StatusRunning; },
                [](int64_t) { return int64_t(StatusFinished); });
    updateConverterViewStatus();
}

void VCVideoConverter::stopConvertHelper()
{
    stopConvert();
    // The delegate is told before the final status update.
    if (m_delegate) {
        m_delegate->converterDidFinished(this);
    }
    updateConverterStatus();
}

bool VCVideoConverter::startMovieOutput()
{
    // Runs first because the copy flags it settles decide below whether each stream is copied or
    // opened for encoding.
    updateConverterSpeedMode();
    const ConverterDestination::Temporary temp = ConverterDestination(path()).makeTemporary();
    if (temp.path.isEmpty()) {
        fail(temp.error);
        return false;
    }
    const QString& tempPath = temp.path;

    const LMFFMovieFileOutputFormat format = movieOutputFormat();
    auto writer = std::make_shared<LMFFMovieFileOutput>();
    writer->setPath(tempPath);
    writer->setMovieFormat(format);
    writer->setKeyFrameTimes(keyFrameTimes());
    const QList<IMediaItem::Ptr> pieces = validMovies();
    const IMovie::Ptr lastMovie = pieces.isEmpty() ? nullptr : pieces.last()->movie();
    // Video needs a frame rate and frame time of at least 1; a sound piece job has frameTime 0 and
    // so writes none. Copying takes the stream from the last piece's movie.
    if (format.framerate >= 1 && format.frameTime >= 1 && m_hasVideo) {
        if (m_skipDecodeImage && lastMovie) {
            writer->copyVideoMedia(lastOf(lastMovie->videos()));
        } else {
            writer->setInterlaced(hasPieceKeepingFields(QSize(format.width, format.height)));
            writer->openVideo();
        }
        // The flag follows what actually opened, so a stream that failed to open is not fed.
        m_hasVideo = writer->isVideoOpen();
    } else {
        m_hasVideo = false;
    }
    // A picture piece job has sample_rate 0 and so writes no audio.
    if (format.sample_rate > 0 && m_hasAudio) {
        if (m_skipDecodeAudio && lastMovie) {
            writer->copyAudioMedia(lastOf(lastMovie->audios()));
        } else {
            writer->openAudio();
        }
        m_hasAudio = writer->isAudioOpen();
    } else {
        m_hasAudio = false;
    }
    // startOutput is tried only when at least one stream opened; otherwise the temporary file is
    // removed and the job fails.
    const bool started = (m_hasAudio || m_hasVideo) && writer->startOutput();
    if (!started) {
        m_hasAudio = false;
        m_hasVideo = false;
        QFile::remove(tempPath);
        const QString reason = writer->failureReason();
        fail(reason.isEmpty() ? QStringLiteral("the output file cannot be opened")
                              : QStringLiteral("the output file cannot be opened: %1").arg(reason));
        return false;
    }
    {
        // Published under the lock so output(), writtenVideoTime() and stopMovieOutput() see the
        // writer and its file together.
        std::lock_guard lock(m_lock);
        m_output = writer;
        m_tempPath = tempPath;
    }
    // When the loop cannot prepare, the publication is undone, the writer stopped and its file
    // removed before failing.
    if (!m_loop.prepare(writer, m_hasVideo)) {
        {
            std::lock_guard lock(m_lock);
            m_output.reset();
            m_tempPath.clear();
        }
        writer->stopOutput();
        QFile::remove(tempPath);
        fail(QStringLiteral("there is no memory for its frames"));
        return false;
    }
    return true;
}

void VCVideoConverter::stopMovieOutput()
{
    std::shared_ptr<LMFFMovieFileOutput> writer;
    QString tempPath;
    {
        std::lock_guard lock(m_lock);
        writer = m_output;
        tempPath = m_tempPath;
    }
    // No writer means startMovieOutput failed, and the failure is already recorded.
    if (!writer) {
        return;
    }
    const bool written = writer->stopOutput();
    // A cancel outranks a write error; the temporary file is placed at the destination only when
    // writing completed and the job was not canceled.
    if (isCanceled()) {
        fail(QStringLiteral("canceled"));
    } else if (!written) {
        const QString reason = writer->failureReason();
        fail(reason.isEmpty()
                 ? QStringLiteral("the output could not be written completely")
                 : QStringLiteral("the output could not be written completely: %1").arg(reason));
    } else if (const QString error = ConverterDestination(path()).place(tempPath);
               !error.isEmpty()) {
        fail(error);
    } else {
        succeed();
    }
    // Whatever is left of the temporary file is removed, whether or not placing succeeded.
    if (QFileInfo::exists(tempPath)) {
        QFile::remove(tempPath);
    }
}

ConverterLoop::Road VCVideoConverter::road() const
{
    // A snapshot of the settled flags, taken after startMovieOutput has checked which streams
    // opened.
    ConverterLoop::Road road;
    road.items = validMovies();
    road.format = movieOutputFormat();
    road.audio = m_hasAudio;
    road.video = m_hasVideo;
    road.copiesAudio = m_skipDecodeAudio;
    road.copiesVideo = m_skipDecodeImage;
    return road;
}

// --- Pieces ---

void VCVideoConverter::setMaximumPieces(int count)
{
    m_plan.setMaximumPieces(count);
}

int VCVideoConverter::maximumPieces() const
{
    return m_plan.maximumPieces();
}

void VCVideoConverter::setMinimumPieceLength(double seconds)
{
    m_plan.setMinimumPieceLength(seconds);
}

void VCVideoConverter::setQueuedPieceLength(double seconds)
{
    m_plan.setQueuedPieceLength(seconds);
}

double VCVideoConverter::minimumPieceLength() const
{
    return m_plan.minimumPieceLength();
}

bool VCVideoConverter::readsMoviesOfItsOwn() const
{
    return m_plan.inPieces();
}

void VCVideoConverter::setJoinsPiecesLater(bool later)
{
    m_joinsPiecesLater = later;
}

VCVideoConverter::PiecesToJoin VCVideoConverter::piecesToJoin() const
{
    std::lock_guard lock(m_lock);
    return m_piecesToJoin;
}

int VCVideoConverter::planPieces()
{
    // The plan returns the number of encoders; startConvertHelper splits the job when it is above
    // 1.
    const int encoders =
        m_plan.plan({movies(), path(), movieOutputFormat(), keyFrameTimes(), m_skipDecodeImage});
    std::lock_guard lock(m_lock);
    // Part paths are registered once: picture parts at indexes 0 to n-1, the sound part at -1, all
    // tracked by one ConverterPartsWritten.
    if (m_plan.inPieces() && m_joinsPiecesLater && m_piecesBeingWritten.isEmpty()) {
        PiecesToJoin parts;
        for (qsizetype i = 0; i < m_plan.pictures().size(); ++i) {
            parts.video << ConverterPiecePlan::partPath(m_path, static_cast<int>(i));
        }
        parts.audio = ConverterPiecePlan::partPath(m_path, -1);
        parts.written =
            std::make_shared<ConverterPartsWritten>(parts.video + QStringList{parts.audio});
        m_piecesBeingWritten = parts;
    }
    return encoders;
}

VCVideoConverter::PiecesToJoin VCVideoConverter::piecesBeingWritten() const
{
    std::lock_guard lock(m_lock);
    return m_piecesBeingWritten;
}

VCVideoConverter::Ptr VCVideoConverter::pieceJob(const QList<IMediaItem::Ptr>& movies,
                                                 const QString& path, bool pictures,
                                                 const QList<LMMediaTime>& keyFrameTimes) const
{
    // A copy of this job's format with audio switched off for picture pieces or video switched off
    // for the sound piece. One piece at most, so a piece never splits again; it is marked running
    // directly because it never goes through startConvert.
    Ptr job = create();
    job->setMovies(movies);
    job->setPath(path);
    LMFFMovieFileOutputFormat format = movieOutputFormat();
    if (pictures) {
        format.sample_rate = 0;
    } else {
        format.frameTime = 0;
    }
    job->setMovieOutputFormat(format);
    job->setKeyFrameTimes(keyFrameTimes);
    job->setMaximumPieces(1);
    job->updateConverterContent();
    job->m_status = StatusRunning;
    return job;
}

void VCVideoConverter::convertInPieces()
{
    QList<Ptr> jobs;
    try {
        const QString destination = path();
        // One picture job per planned picture part, each with its own key frame times, then one
        // sound job at index -1.
        for (qsizetype i = 0; i < m_plan.pictures().size(); ++i) {
            jobs << pieceJob({m_plan.pictures()[i]},
                             ConverterPiecePlan::partPath(destination, static_cast<int>(i)), true,
                             m_plan.keyFrameTimes()[i]);
        }
        jobs << pieceJob({m_plan.sound()}, ConverterPiecePlan::partPath(destination, -1), false,
                         {});
    } catch (const std::bad_alloc&) {
        failForLackOfMemory();
        return;
    }
    for (const Ptr& job : jobs) {
        // Lets each piece forward its status updates to this job.
        job->m_whole = this;
    }
    // The join runs each job's convertHere on at most the planned number of encoders and reports
    // into the shared parts-written tracker.
    const auto join = std::make_shared<ConverterPieceJoin>(
        jobs, m_plan.encoders(), [](VCVideoConverter& job) { job.convertHere(); },
        piecesBeingWritten().written);
    // The jobs hold the pieces' movies now, each letting go of its own (and
    // its decoder) once it has ended.
    m_plan.release();
    {
        // Published under the lock so pause, resume, cancel and convertedShare reach the pieces
        // from now on.
        std::lock_guard lock(m_lock);
        m_pieceJoin = join;
    }
    // A cancel or a pause that came before the pieces were there to be told.
    if (isCanceled()) {
        join->cancel();
    } else if (isPaused()) {
        join->pause();
    }
    // Blocks until every piece has ended.
    const QString failure = join->encode();
    // On cancel or failure the written parts are removed.
    if (isCanceled() || !failure.isEmpty()) {
        fail(isCanceled() ? QStringLiteral("canceled") : failure);
        join->removeParts();
    } else if (m_joinsPiecesLater) {
        // The parts are handed on to be joined elsewhere, and success is recorded without placing
        // anything at the destination.
        const ConverterPieceJoin::Parts parts = join->handOn(path());
        std::lock_guard lock(m_lock);
        m_piecesToJoin = {parts.video, parts.audio, m_piecesBeingWritten.written};
        m_succeeded = true;
    } else if (const QString error = join->joinInto(ConverterDestination(path()));
               !error.isEmpty()) {
        fail(error);
    } else {
        succeed();
    }
}
