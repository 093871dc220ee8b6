/*
 * Presents one movie over a shared MovieState and several readers: thumbnails, a direct video
 * path, export audio, an audio copy path, playback and a decoding service. Each reader opens the
 * file on its own, so none moves another's position. openMedias drops every reader, rebuilds the
 * state from the given medias under the state mutex, and restarts decoding, so later reads use the
 * new medias. Getters and setters take the state mutex for each access, while edit setters hand
 * their field to setChainValue. Watermark observers are copied under the lock and run after it is
 * released, and the end of an export frees the export readers.
 */
#include "lumenta/LMFFMovie.h"

#include <QFile>

#include "AudioCopyPath.h"
#include "DecodeService.h"
#include "DirectVideoPath.h"
#include "ExportAudio.h"
#include "MoviePlayback.h"
#include "MovieState.h"
#include "SubtitleCopies.h"
#include "ThumbnailReader.h"
#include "VideoFrameReader.h"

using namespace lumenta;

// The movie's parts, each with a lock of its own where it needs one: the
// state every part reads, and a reader for each use of the file, so that none
// moves the position of another.
struct LMFFMovie::Impl {
    // The decoding service gets the owner, the shared state and a callback that frees the
    // thumbnail reader; state and thumbnails are declared before decoding, so both exist when it
    // is built and are destroyed after it.
    explicit Impl(LMFFMovie* owner) : decoding(owner, state, [this] { thumbnails.release(); }) {}

    MovieState state;
    SubtitleCopies subtitles;
    ThumbnailReader thumbnails;
    DirectVideoPath direct{state};
    ExportAudio audio{state};
    AudioCopyPath audioCopy{state};
    MoviePlayback playback;
    // Last member: destroyed first, answering what is still queued.
    DecodeService decoding;

    // Frees the export readers at the end of an export.
    void releaseExportReaders()
    {
        direct.release();
        audio.release();
        audioCopy.close();
    }

    // Drops every reader, so that the next use opens the current medias.
    void resetReaders()
    {
        // This uses releaseNow, where the end of an export uses releaseLater; openMedias calls
        // this before replacing the medias and starting decoding again.
        decoding.releaseNow();
        thumbnails.release();
        releaseExportReaders();
        // currentVideoMediaMaxTime reads this value, so it reports 0 until the value is set again.
        state.maxVideoTime = 0;
    }
};

// --- Opening ---

LMFFMovie::LMFFMovie() : d(std::make_unique<Impl>(this)) {}

// Defaulted here, where Impl is a complete type, as the unique_ptr needs; members go in reverse
// order, decoding first.
LMFFMovie::~LMFFMovie() = default;

bool LMFFMovie::openMedias(const QList<LMMedia::Ptr>& medias)
{
    // Readers are dropped before the mutex is taken and before the medias change, so none is left
    // reading a media that is being replaced.
    d->resetReaders();
    MovieState& state = d->state;
    std::lock_guard lock(state.mutex);
    state.medias.clear();
    state.videoMedia.reset();
    state.audioMedia.reset();
    state.audioStreams.clear();
    state.duration = 0;
    // Null entries are skipped. The first media with video gives the video stream (its first), and
    // the first with audio gives all its audio streams, which may be a different media. Example: A
    // is audio only and 10 s long, B has video and audio and is 12 s long; audio comes from A,
    // video from B, and the duration is 12 s.
    for (const LMMedia::Ptr& media : medias) {
        if (!media) {
            continue;
        }
        state.medias << media;
        if (!state.videoMedia && !media->videos().isEmpty()) {
            state.videoMedia = media;
            state.videoStream = media->videos().first();
        }
        if (!state.audioMedia && !media->audios().isEmpty()) {
            state.audioMedia = media;
            state.audioStreams = media->audios();
        }
        state.duration = qMax(state.duration, media->duration());
    }
    // Edits are reset only when some media has video: the crop covers the whole stored frame, and
    // the output width is scaled by the sample aspect. Example: 720x576 with sampleAspect 16/15
    // gives an output of 768x576. The version bump marks the chain as changed.
    if (state.videoMedia) {
        const QSizeF size(state.videoStream.width, state.videoStream.height);
        state.edits.displayRotation = state.videoStream.rotation;
        state.edits.videoSize = size;
        state.edits.cropRect = QRectF(QPointF(0, 0), size);
        state.edits.outputVideoSize =
            QSizeF(qRound(state.videoStream.width * state.videoStream.sampleAspect),
                   state.videoStream.height);
        ++state.edits.chainVersion;
    }
    d->decoding.start();
    // False only when a non-empty list held nothing but nulls; an empty list counts as opened.
    return medias.isEmpty() || !state.medias.isEmpty();
}

bool LMFFMovie::open(const QString& path)
{
    return openSource(LMMediaSource::mediaWithPath(path));
}

bool LMFFMovie::openSource(const LMMediaSource::Ptr& source)
{
    // With no source, openMedias is not called. An empty list opens but still fails here, because
    // medias() is empty.
    const bool opened = source && openMedias(source->createMedias());
    // Runs after every attempt, whether it worked or not.
    setDisableVideo(true);
    return opened && !medias().isEmpty();
}

// --- Structure ---

LMMediaTime LMFFMovie::duration() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.duration;
}

// Lists every media with a video stream, in opening order, not only the one chosen for
// state.videoMedia.
QList<LMMedia::Ptr> LMFFMovie::videos() const
{
    std::lock_guard lock(d->state.mutex);
    QList<LMMedia::Ptr> result;
    for (const auto& m : d->state.medias) {
        if (!m->videos().isEmpty()) {
            result << m;
        }
    }
    return result;
}

QList<LMMedia::Ptr> LMFFMovie::audios() const
{
    std::lock_guard lock(d->state.mutex);
    QList<LMMedia::Ptr> result;
    for (const auto& m : d->state.medias) {
        if (!m->audios().isEmpty()) {
            result << m;
        }
    }
    return result;
}

QList<LMMedia::Ptr> LMFFMovie::medias() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.medias;
}

QList<LMStreamInfo> LMFFMovie::audioStreams() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.audioStreams;
}

int32_t LMFFMovie::audioCodec() const
{
    std::lock_guard lock(d->state.mutex);
    if (d->state.audioStreams.isEmpty()) {
        return 0;
    }
    // The selection is clamped to the streams there are. Example: selectedAudio 5 with 2 streams
    // reads stream 1.
    return d->state.audioStreams
        .value(qBound(0, d->state.selectedAudio, int(d->state.audioStreams.size()) - 1))
        .codecId;
}

int32_t LMFFMovie::videoCodec() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.videoMedia ? d->state.videoStream.codecId : 0;
}

void LMFFMovie::setSelectAudioStreams(const IndexSet& streams)
{
    {
        std::lock_guard lock(d->state.mutex);
        // Only the first index of the set counts, and an empty set selects 0. An unchanged
        // selection returns before any reader is dropped.
        const int selected = streams.isEmpty() ? 0 : streams.first();
        if (selected == d->state.selectedAudio) {
            return;
        }
        d->state.selectedAudio = selected;
    }
    // Readers of the old stream are dropped and reopened on the new one.
    d->audio.release();
    d->audioCopy.close();
}

LMFFMovie::IndexSet LMFFMovie::selectAudioStreams() const
{
    std::lock_guard lock(d->state.mutex);
    // Always a set of exactly one index.
    return {d->state.selectedAudio};
}

void LMFFMovie::setSelectSubtitleStreams(const std::optional<IndexSet>& streams)
{
    std::lock_guard lock(d->state.mutex);
    d->state.subtitleSelection = streams;
}

std::optional<LMFFMovie::IndexSet> LMFFMovie::selectSubtitleStreams() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.subtitleSelection;
}

// --- Edits ---

#define LM_CHAIN_PROPERTY(Type, getter, setter, field)   \
    Type LMFFMovie::getter() const                       \
    {                                                    \
        std::lock_guard lock(d->state.mutex);            \
        return d->state.edits.field;                     \
    }                                                    \
    void LMFFMovie::setter(Type v)                       \
    {                                                    \
        d->state.setChainValue(&EditSettings::field, v); \
    }

// Same as LM_CHAIN_PROPERTY but the setter takes a const reference, for class types.
#define LM_CHAIN_PROPERTY_REF(Type, getter, setter, field) \
    Type LMFFMovie::getter() const                         \
    {                                                      \
        std::lock_guard lock(d->state.mutex);              \
        return d->state.edits.field;                       \
    }                                                      \
    void LMFFMovie::setter(const Type& v)                  \
    {                                                      \
        d->state.setChainValue(&EditSettings::field, v);   \
    }

// Getters read edits under the mutex; setters take no lock here and pass the member pointer and
// value to setChainValue.
LM_CHAIN_PROPERTY(bool, hflip, setHflip, hflip)
LM_CHAIN_PROPERTY(bool, vflip, setVflip, vflip)
LM_CHAIN_PROPERTY(float, rotate, setRotate, rotate)
LM_CHAIN_PROPERTY(float, brightness, setBrightness, brightness)
LM_CHAIN_PROPERTY(float, saturation, setSaturation, saturation)
LM_CHAIN_PROPERTY(float, contrast, setContrast, contrast)
LM_CHAIN_PROPERTY(float, hue, setHue, hue)
LM_CHAIN_PROPERTY(int, zoomType, setZoomType, zoomType)
LM_CHAIN_PROPERTY(int, aspectType, setAspectType, aspectType)
LM_CHAIN_PROPERTY(int, subtitlePosition, setSubtitlePosition, subtitlePosition)
LM_CHAIN_PROPERTY_REF(QString, effectName, setEffectName, effectName)
LM_CHAIN_PROPERTY_REF(QRectF, cropRect, setCropRect, cropRect)
LM_CHAIN_PROPERTY_REF(QSizeF, videoSize, setVideoSize, videoSize)

void LMFFMovie::setReadingSpan(LMMediaTime from, LMMediaTime to)
{
    std::lock_guard lock(d->state.mutex);
    // Stored in order. Example: (5 s, 2 s) becomes (2 s, 5 s).
    d->state.readingSpan = std::make_pair(qMin(from, to), qMax(from, to));
}

bool LMFFMovie::keepsFieldsOnSurface(const QSize& surface) const
{
    // video() returns a value, so the stream read below cannot change during this call.
    const MovieState::Video video = d->state.video();
    const LMStreamInfo& stream = video.stream;
    // True only with a video media, a chain that keeps fields for this surface, and a stream whose
    // field order is not progressive.
    return video.media &&
           VideoEditChain::keepsFields(stream.width, stream.height, stream.sampleAspect,
                                       d->state.snapshot(), surface) &&
           video.media->interlacedFieldOrder(stream.index) != LMStreamInfo::FieldOrder::Progressive;
}

QRectF LMFFMovie::effectPictureRect() const
{
    const MovieState::Video video = d->state.video();
    const LMStreamInfo& stream = video.stream;
    if (!video.media || stream.width < 1 || stream.height < 1) {
        return IMovie::effectPictureRect();
    }
    // The chain takes frames as they are stored, before their display turn.
    const bool quarter = stream.rotation == 90 || stream.rotation == 270;
    QRect area;
    // Only the area output is asked for; every other output is null or empty.
    VideoEditChain::describe(quarter ? stream.height : stream.width,
                             quarter ? stream.width : stream.height, stream.sampleAspect,
                             d->state.snapshot(), nullptr, QSize(), nullptr, PictureColours(),
                             nullptr, false, &area);
    return area;
}

int LMFFMovie::displayRotation() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.edits.displayRotation;
}

QList<std::optional<LMMediaTime>> LMFFMovie::keyFrameTimesAtOrBefore(
    const QList<LMMediaTime>& times) const
{
    const MovieState::Video video = d->state.video();
    QList<std::optional<LMMediaTime>> keys(times.size());
    // A reader of its own for this call, so the shared readers keep their positions. An entry
    // stays empty when there is no video, the open fails, or no key frame is found
    // (AV_NOPTS_VALUE).
    VideoFrameReader reader;
    if (!video.media || !reader.open(video.media->url(), video.stream.index,
                                     video.media->startTime(), video.media->duration(), 1)) {
        return keys;
    }
    for (qsizetype i = 0; i < times.size(); ++i) {
        const LMMediaTime key = reader.keyFrameAtOrBefore(times[i]);
        if (key != AV_NOPTS_VALUE) {
            keys[i] = key;
        }
    }
    return keys;
}

LM_CHAIN_PROPERTY_REF(QSizeF, outputVideoSize, setOutputVideoSize, outputVideoSize)
LM_CHAIN_PROPERTY_REF(QColor, subtitleColor, setSubtitleColor, subtitleColor)

QFont LMFFMovie::subtitleFont() const
{
    std::lock_guard lock(d->state.mutex);
    // A default QFont when none was ever set.
    return d->state.edits.subtitleFont.value_or(QFont());
}

void LMFFMovie::setSubtitleFont(const QFont& v)
{
    // Wrapped in an optional, so setting even a default font marks the font as set.
    d->state.setChainValue(&EditSettings::subtitleFont, std::optional<QFont>(v));
}

float LMFFMovie::volume() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.volume;
}

void LMFFMovie::setVolume(float v)
{
    std::lock_guard lock(d->state.mutex);
    // Clamped to 0..3; for example 4.5 becomes 3. The playback gain is set while the lock is held.
    d->state.volume = qBound(0.0f, v, 3.0f);
    d->playback.setGain(d->state.volume);
}

LMPicture LMFFMovie::watermark() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.edits.watermark;
}

void LMFFMovie::setWatermark(const LMPicture& v)
{
    // Copied under the lock and called after it is released, so no observer runs while the state
    // mutex is held.
    std::function<void()> observer;
    QList<std::function<void()>> others;
    {
        std::lock_guard lock(d->state.mutex);
        d->state.edits.watermark = v;
        observer = d->state.watermarkObserver;
        others = d->state.watermarkObservers.values();
    }
    if (observer) {
        observer();
    }
    for (const auto& other : others) {
        other();
    }
}

void LMFFMovie::setWatermarkObserver(std::function<void()> observer)
{
    std::lock_guard lock(d->state.mutex);
    // A single observer that replaces the previous one; the token observers are kept apart.
    d->state.watermarkObserver = std::move(observer);
}

quint64 LMFFMovie::addWatermarkObserver(std::function<void()> observer)
{
    std::lock_guard lock(d->state.mutex);
    // The counter is incremented before use, so each call gets a token not handed out before.
    const quint64 token = ++d->state.lastWatermarkToken;
    d->state.watermarkObservers.insert(token, std::move(observer));
    return token;
}

void LMFFMovie::removeWatermarkObserver(quint64 token)
{
    std::lock_guard lock(d->state.mutex);
    d->state.watermarkObservers.remove(token);
}

// --- Subtitles ---

bool LMFFMovie::openSubtitle(const QString& path)
{
    // An empty path clears the subtitle. The copied file is deleted and the chain version bumped
    // only when a file was set, and the call always succeeds.
    if (path.isEmpty()) {
        std::lock_guard lock(d->state.mutex);
        d->state.subtitleContent.clear();
        d->state.subtitleError.clear();
        if (!d->state.edits.subtitleFile.isEmpty()) {
            QFile::remove(d->state.edits.subtitleFile);
            d->state.edits.subtitleFile.clear();
            ++d->state.edits.chainVersion;
        }
        return true;
    }
    // The encoding is read under the lock, and take() then runs without it, so copying the file
    // does not hold the mutex.
    QString encoding;
    {
        std::lock_guard lock(d->state.mutex);
        encoding = d->state.edits.subtitleEncoding;
    }
    SubtitleCopies::Taken taken = d->subtitles.take(path, encoding);
    // On error the current subtitle stays as it was; only the error is recorded.
    if (!taken.error.isEmpty()) {
        std::lock_guard lock(d->state.mutex);
        d->state.subtitleError = taken.error;
        return false;
    }
    std::lock_guard lock(d->state.mutex);
    // The previous copy is deleted from disk before the state points at the new one.
    if (!d->state.edits.subtitleFile.isEmpty()) {
        QFile::remove(d->state.edits.subtitleFile);
    }
    d->state.edits.subtitleFile = taken.file;
    d->state.subtitleContent = std::move(taken.content);
    d->state.subtitleError.clear();
    ++d->state.edits.chainVersion;
    return true;
}

QString LMFFMovie::subtitleError() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.subtitleError;
}

bool LMFFMovie::hasSubtitle() const
{
    std::lock_guard lock(d->state.mutex);
    return !d->state.edits.subtitleFile.isEmpty();
}

Value LMFFMovie::subtitle() const
{
    std::lock_guard lock(d->state.mutex);
    // A null Value when no file is set; otherwise the copied content read as UTF-8.
    return d->state.edits.subtitleFile.isEmpty()
               ? Value()
               : Value(QString::fromUtf8(d->state.subtitleContent));
}

void LMFFMovie::setSubtitleEncoding(const QString& encoding)
{
    d->state.setChainValue(&EditSettings::subtitleEncoding, encoding);
}

// --- Decoding ---

void LMFFMovie::decodeImageAtTime(LMMediaTime time, IFrameProvider* provider, bool waitUntilDone)
{
    d->decoding.request(time, provider, waitUntilDone);
}

QImage LMFFMovie::thumbnailAtTime(LMMediaTime time, const QSize& size)
{
    // The thumbnail reader opens the file apart from the decoding service and the export readers.
    return d->thumbnails.at(d->state.video(), time, size, d->state);
}

LMMediaTime LMFFMovie::currentVideoMediaMaxTime() const
{
    return d->state.maxVideoTime.load();
}

// --- Direct path ---

void LMFFMovie::decodeImageAtTime(LMMediaTime time, bool decode,
                                  const std::function<void(LMFFItem*)>& action,
                                  const std::function<bool()>& stopped)
{
    d->direct.deliver(d->state.video(), time, decode, action, stopped);
}

bool LMFFMovie::copy_video_stream() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.copyVideo;
}

bool LMFFMovie::copy_audio_stream() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.copyAudio;
}

std::unique_ptr<LMFFItem> LMFFMovie::readNextAudioPacket()
{
    return d->audioCopy.next(d->state.audio());
}

// --- Playing ---

void LMFFMovie::play()
{
    // Audio media, stream index and duration are read under the lock, and playback starts outside
    // it; the media may be null when nothing has audio.
    LMMedia::Ptr media;
    int index = -1;
    LMMediaTime end = 0;
    {
        std::lock_guard lock(d->state.mutex);
        media = d->state.audioMedia;
        index = d->state.audioStreamIndexLocked();
        end = d->state.duration;
    }
    d->playback.play(media, index, end);
}

void LMFFMovie::pause()
{
    d->playback.pause();
    // Saved so that currentTime, which reads the state while playback is paused, returns where it
    // stopped.
    d->state.position = d->playback.position();
}

void LMFFMovie::stop()
{
    d->playback.pause();
    // Stop is a pause plus a rewind of both playback and the stored position to 0.
    d->playback.setPosition(0);
    d->state.position = 0;
}

bool LMFFMovie::isPlay() const
{
    return d->playback.isPlaying();
}

LMMediaTime LMFFMovie::currentTime() const
{
    // While playing, the clock runs on past the end (silence): the players
    // see the time pass the duration and decide to loop or stop.
    if (d->playback.isPlaying()) {
        return d->playback.position();
    }
    return d->state.position.load();
}

void LMFFMovie::setCurrentTime(LMMediaTime time)
{
    // Negative times become 0. Playback and export audio move at once; the audio copy path only
    // marks a later seek.
    time = qMax<LMMediaTime>(time, 0);
    d->state.position = time;
    d->playback.setPosition(time);
    d->audio.seek(time);
    d->audioCopy.seekLater();
}

void LMFFMovie::setPlayVolume(double volume)
{
    d->playback.setPlayVolume(volume);
}

// --- Export ---

void LMFFMovie::configOutputFormat(const LMFFAudioFormat& format)
{
    d->audio.setFormat(format);
}

LMFFAudioFormat LMFFMovie::outputAudioFormat() const
{
    return d->audio.format();
}

bool LMFFMovie::readSample(uint8_t* buffer, int /*nbStream*/, int frames)
{
    return d->audio.read(buffer, frames);
}

void LMFFMovie::setDisableVideo(bool v)
{
    std::lock_guard lock(d->state.mutex);
    d->state.disableVideo = v;
}

bool LMFFMovie::disableVideo() const
{
    std::lock_guard lock(d->state.mutex);
    return d->state.disableVideo;
}

void LMFFMovie::setExportMovie(bool v)
{
    bool ended = false;
    {
        std::lock_guard lock(d->state.mutex);
        // True only on a change from true to false, so a repeated false releases nothing.
        ended = d->state.exportMovie && !v;
        d->state.exportMovie = v;
    }
    if (ended) {
        d->releaseExportReaders();
        // The export's decoder and editing threads go too, not after a pause.
        d->decoding.releaseLater();
    }
}

void LMFFMovie::setCopy_audio_stream(bool v)
{
    std::lock_guard lock(d->state.mutex);
    d->state.copyAudio = v;
}

void LMFFMovie::setCopy_video_stream(bool v)
{
    std::lock_guard lock(d->state.mutex);
    d->state.copyVideo = v;
}

void LMFFMovie::flushOperation()
{
    // Re-seeks the export audio to the stored position, marks a seek for the audio copy and
    // flushes the direct video path.
    const LMMediaTime time = d->state.position.load();
    d->audio.seek(time);
    d->audioCopy.seekLater();
    d->direct.flush();
}
