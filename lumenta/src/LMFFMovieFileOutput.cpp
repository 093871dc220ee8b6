#include "lumenta/LMFFMovieFileOutput.h"

#include <QDebug>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstring>

#include "AudioEncoder.h"
#include "FFmpeg.h"
#include "FrameTimeline.h"
#include "KeyFramePlan.h"
#include "LMFFItemData.h"
#include "OpenThumbnailReaders.h"
#include "OutputMuxer.h"
#include "VideoEncoder.h"
#include "WriterFailure.h"

using namespace lumenta;

// The writer is a facade over its parts: the multiplexer owns the file, the
// video encoder its conversion and encoder threads, the audio encoder the
// samples waiting for a whole frame, the timeline the places of decoded
// frames. What they share is the first failure.

namespace {

// True when every pixel of a 32-bit picture with an alpha channel is opaque.
bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel()) {
        return true;
    }
    if (image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(line, line + width, [](QRgb pixel) { return qAlpha(pixel) == 255; })) {
            return false;
        }
    }
    return true;
}

}  // namespace

struct LMFFMovieFileOutput::Impl final : FrameTimeline::Sink {
    QString path;
    LMFFMovieFileOutputFormat format;
    bool fields = false;  // the stream codes fields
    KeyFramePlan keyFrames;
    bool started = false;
    std::atomic<bool> finished{false};
    // Declared before the parts that report to it and write through the
    // multiplexer, so that it outlives them.
    WriterFailure failure;
    OutputMuxer muxer{failure};
    VideoEncoder video{failure};
    bool videoEncoded = false;
    AVStream* videoCopy = nullptr;  // a media's video stream copied unchanged
    std::atomic<LMMediaTime> videoCopyEnd{0};
    AudioEncoder audio{failure};
    AVStream* audioCopy = nullptr;
    std::unique_ptr<FrameTimeline> timeline;  // once the video encoder is open

    bool hasVideo() const { return videoEncoded || videoCopy; }
    bool hasAudio() const { return audio.isOpen() || audioCopy; }
    AVRational frameRate() const
    {
        return AVRational{qMax(format.framerate, 1), qMax(format.frameTime, 1)};
    }
    // Takes a frame as the next on the output's timeline; audio held back for
    // the video's end may go then.
    void takeVideo(FramePtr frame, bool context)
    {
        video.take(std::move(frame), context);
        if (muxer.isDvd()) {
            audio.release();
        }
    }
    void take(FramePtr frame) override { takeVideo(std::move(frame), false); }
    int64_t taken() const override { return video.taken(); }
};

LMFFMovieFileOutput::LMFFMovieFileOutput() : d(std::make_unique<Impl>()) {}

int LMFFMovieFileOutput::dvdGroupFrames(int framerate, int frameTime)
{
    return KeyFramePlan::dvdGroupFrames(framerate, frameTime);
}

LMFFMovieFileOutput::~LMFFMovieFileOutput()
{
    if (d->started && !d->finished) {
        stopOutput();
    }
}

void LMFFMovieFileOutput::setPath(const QString& path)
{
    d->path = path;
    d->failure.setPath(path);
}

QString LMFFMovieFileOutput::path() const
{
    return d->path;
}

void LMFFMovieFileOutput::setMovieFormat(const LMFFMovieFileOutputFormat& format)
{
    d->format = format;
}

LMFFMovieFileOutputFormat LMFFMovieFileOutput::movieFormat() const
{
    return d->format;
}

void LMFFMovieFileOutput::setInterlaced(bool interlaced)
{
    d->fields = interlaced;
}

bool LMFFMovieFileOutput::isInterlaced() const
{
    return d->fields;
}

void LMFFMovieFileOutput::setKeyFrameTimes(const QList<LMMediaTime>& times)
{
    d->keyFrames.setTimes(times, d->frameRate());
}

void LMFFMovieFileOutput::openVideo()
{
    if (d->hasVideo() || d->started || !d->muxer.prepare(d->path)) {
        return;
    }
    if (!d->video.open(d->format, d->fields, d->muxer, d->keyFrames)) {
        return;
    }
    d->videoEncoded = true;
    d->timeline = std::make_unique<FrameTimeline>(d->frameRate(), d->fields, *d, d->failure);
}

bool LMFFMovieFileOutput::copyVideoMedia(const LMMedia::Ptr& media)
{
    if (d->hasVideo() || d->started || !d->muxer.prepare(d->path)) {
        return false;
    }
    d->videoCopy = d->muxer.copyStream(media, true);
    return d->videoCopy != nullptr;
}

bool LMFFMovieFileOutput::isVideoOpen() const
{
    return d->hasVideo();
}

void LMFFMovieFileOutput::openAudio()
{
    if (d->hasAudio() || d->started || !d->muxer.prepare(d->path)) {
        return;
    }
    d->audio.open(d->format, d->muxer);
}

bool LMFFMovieFileOutput::copyAudioMedia(const LMMedia::Ptr& media)
{
    if (d->hasAudio() || d->started || !d->muxer.prepare(d->path)) {
        return false;
    }
    d->audioCopy = d->muxer.copyStream(media, false);
    if (!d->audioCopy) {
        return false;
    }
    const AVCodecParameters* par = d->audioCopy->codecpar;
    LMFFAudioFormat input;
    input.sample_fmt = AV_SAMPLE_FMT_FLT;
    input.sample_rate = par->sample_rate;
    input.channel_layout = par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE
                               ? static_cast<int64_t>(par->ch_layout.u.mask)
                               : static_cast<int64_t>(AV_CH_LAYOUT_STEREO);
    d->audio.setInputFormat(input);
    return true;
}

bool LMFFMovieFileOutput::isAudioOpen() const
{
    return d->hasAudio();
}

bool LMFFMovieFileOutput::startOutput()
{
    if (d->started || !d->muxer.isPrepared() || (!d->hasVideo() && !d->hasAudio())) {
        return false;
    }
    if (!d->muxer.start(d->path)) {
        return false;
    }
    if (d->video.isOpen() && !d->video.start()) {
        qWarning().noquote() << "Lumenta: cannot start" << d->path << ":" << d->failure.reason();
        d->muxer.abandon();
        return false;
    }
    if (d->muxer.isDvd() && d->video.isOpen()) {
        // The DVD stream's audio must not run past its video: the authoring
        // tool counts the last video unit as ending with its last sample.
        d->audio.followVideo([impl = d.get()] { return impl->video.taken(); },
                             AVRational{d->format.framerate, d->format.frameTime});
    }
    d->started = true;
    // Thumbnails wait while an export runs; their readers open again at the
    // next one.
    lumenta::OpenThumbnailReaders::instance().closeIdle();
    return true;
}

LMFFAudioFormat LMFFMovieFileOutput::outputAudioFormat() const
{
    if (d->audio.isOpen()) {
        return d->audio.outputFormat();
    }
    return d->audioCopy ? d->audio.inputFormat() : LMFFAudioFormat();
}

LMFFAudioFormat LMFFMovieFileOutput::audioInputFormat() const
{
    return d->audio.inputFormat();
}

void LMFFMovieFileOutput::setAudioInputFormat(const LMFFAudioFormat& format)
{
    d->audio.setInputFormat(format);
}

std::shared_ptr<LMDrawContext> LMFFMovieFileOutput::createCGContext() const
{
    return std::make_shared<LMDrawContext>(d->format.width, d->format.height);
}

void LMFFMovieFileOutput::drawImage(const QImage& image, LMDrawContext& context) const
{
    QImage& target = context.image();
    if (target.isNull()) {
        return;  // a context without memory; its writer refuses it
    }
    const bool sameLayout = image.format() == QImage::Format_RGB32 ||
                            image.format() == QImage::Format_ARGB32 ||
                            image.format() == QImage::Format_ARGB32_Premultiplied;
    if (sameLayout && image.size() == target.size() && target.format() == QImage::Format_RGB32 &&
        isOpaque(image)) {
        // Stretched over the context at its own size and covering it: the
        // same pixels, copied line by line.
        const auto bytes = static_cast<size_t>(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y) {
            std::memcpy(target.scanLine(y), image.constScanLine(y), bytes);
        }
        return;
    }
    QPainter painter(&context.image());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(context.image().rect(), Qt::black);
    if (image.isNull()) {
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An opaque picture is drawn as one without alpha (the same pixels, read
    // in place): Qt then skips the blending.
    const QImage opaque = isOpaque(image) && image.hasAlphaChannel()
                              ? QImage(image.constBits(), image.width(), image.height(),
                                       image.bytesPerLine(), QImage::Format_RGB32)
                              : image;
    painter.drawImage(QRectF(context.image().rect()), opaque);
}

// --- Video ---

void LMFFMovieFileOutput::writeCGContext(const LMDrawContext& context)
{
    if (!d->started || !d->video.isOpen() || d->finished) {
        return;
    }
    if (const std::shared_ptr<const AVFrame>& surface = context.surfaceFrame()) {
        // The edits' own 4:2:0 frame of the output's size: encoded as it is.
        FramePtr reference(av_frame_clone(surface.get()));
        if (!reference) {
            d->failure.fail(QStringLiteral("no memory for a frame"), 0);
            return;
        }
        d->takeVideo(std::move(reference), true);
        return;
    }
    FramePtr copy = d->video.contextCopy(context.image());
    if (!copy) {
        d->failure.fail(QStringLiteral("no memory for a frame"), 0);
        return;
    }
    d->takeVideo(std::move(copy), true);
}

void LMFFMovieFileOutput::writeImage(LMFFItem* item)
{
    if (!d->started || !item || !item->isVideo() || d->finished) {
        return;
    }
    const LMFFItem::Data& data = item->data();
    if (data.packet) {
        if (!d->videoCopy) {
            return;
        }
        const AVRational us{1, AV_TIME_BASE};
        const LMMediaTime end =
            data.time - data.realStart + av_rescale_q(data.packet->duration, data.timeBase, us);
        LMMediaTime seen = d->videoCopyEnd.load();
        while (end > seen && !d->videoCopyEnd.compare_exchange_weak(seen, end)) {
        }
        d->muxer.writeCopied(data, d->videoCopy);
        return;
    }
    if (!d->video.isOpen() || !data.frame) {
        return;
    }
    d->timeline->write(data);
}

void LMFFMovieFileOutput::holdImage(LMMediaTime outputTime)
{
    if (d->timeline) {
        d->timeline->finishRun();
    }
    if (!d->started || d->finished || !d->video.isOpen()) {
        return;
    }
    d->timeline->hold(outputTime);
}

QString LMFFMovieFileOutput::failureReason() const
{
    return d->failure.reason();
}

bool LMFFMovieFileOutput::hasFailed() const
{
    return d->failure.failed();
}

LMMediaTime LMFFMovieFileOutput::video_output_time() const
{
    if (d->videoCopy) {
        return d->videoCopyEnd.load();
    }
    const LMFFMovieFileOutputFormat& f = d->format;
    if (f.framerate < 1) {
        return 0;
    }
    // Frames whose fields are still being brought to the output's rate
    // count as written: they are on their way.
    const int64_t frames = std::max(d->video.taken(), d->timeline ? d->timeline->runEnd() : 0);
    return frames * f.frameTime * AV_TIME_BASE / f.framerate;
}

// --- Audio ---

void LMFFMovieFileOutput::writeAudioData(const uint8_t* buffer)
{
    writeAudioSamples(buffer, 1024);
}

void LMFFMovieFileOutput::writeAudioSamples(const uint8_t* buffer, int frames)
{
    if (!d->started || !d->audio.isOpen() || !buffer || frames <= 0 || d->finished) {
        return;
    }
    d->audio.write(buffer, frames);
}

void LMFFMovieFileOutput::writeAudioPacket(LMFFItem* item)
{
    if (!d->started || !d->audioCopy || !item || item->isVideo() || !item->data().packet ||
        d->finished) {
        return;
    }
    d->muxer.writeCopied(item->data(), d->audioCopy);
}

bool LMFFMovieFileOutput::stopOutput()
{
    if (!d->started || d->finished) {
        return false;
    }
    if (d->timeline) {
        d->timeline->finishRun();
    }
    d->video.stop();
    d->audio.finish();
    d->finished = true;
    d->muxer.finish();
    d->video.release();
    if (d->failure.failed()) {
        // A broken file is not left behind as if it were a whole one.
        d->muxer.abandon();
        return false;
    }
    return true;
}
