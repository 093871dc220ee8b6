#include "VideoEncoder.h"

#include <QDebug>
#include <cstring>
#include <system_error>

#include "lumenta/LMFunctions.h"
#include "platform/WorkerThreads.h"

namespace lumenta {

namespace {

constexpr int kDvdMaxVideoRate = 9000000;
// The most video a disc's player reads in any second.
constexpr int kDvdPeakVideoRate = 9800000;
// The encoder may spend in one second its highest rate and all its buffer
// holds (filled by cheap pictures before: a still, a pause of a screen
// recording repeated to the disc's rate), so the buffer is what the highest
// rate leaves of the peak (in whole units of the sequence header's 16384
// bits); a DVD's own (1835008 bits) is larger.
constexpr int kDvdBufferSize = (kDvdPeakVideoRate - kDvdMaxVideoRate) / 16384 * 16384;
// Frames wait for the encoder once converted, in the encoder's shape, rather
// than before, as decoded: a decoded 1080p picture is five times a DVD's, and
// each one waiting keeps its decoder's pool a picture larger for good.
constexpr size_t kQueueLimit = 6;       // frames waiting for the encoder
constexpr size_t kConversionLimit = 1;  // frames waiting for their conversion

// Only the DVD-Video frames will do: PAL 720x576 at 25, NTSC 720x480 at
// 30000/1001 (chosen by the frame rate asked for).
void useDvdFrames(LMFFMovieFileOutputFormat& f)
{
    const bool ntsc = static_cast<double>(f.framerate) / f.frameTime > 26.0;
    const int height = ntsc ? 480 : 576;
    const bool legal =
        f.width == 720 && f.height == height &&
        (ntsc ? f.framerate == 30000 && f.frameTime == 1001 : f.framerate == 25 * f.frameTime);
    if (!legal) {
        qWarning() << "Lumenta: a DVD stream is 720 x" << height
                   << (ntsc ? "at 30000/1001" : "at 25") << "frames per second, not" << f.width
                   << "x" << f.height << "at" << f.framerate << "/" << f.frameTime;
    }
    f.width = 720;
    f.height = height;
    f.framerate = ntsc ? 30000 : 25;
    f.frameTime = ntsc ? 1001 : 1;
}

// The DVD's rate, buffer and group rules, and the quantiser they allow.
void useDvdCoding(AVCodecContext* enc, const LMFFMovieFileOutputFormat& f, bool fields)
{
    enc->bit_rate = qMin<int64_t>(enc->bit_rate, kDvdMaxVideoRate);
    enc->rc_max_rate = kDvdMaxVideoRate;
    enc->rc_min_rate = 0;
    enc->rc_buffer_size = kDvdBufferSize;
    // One B-frame between references: it scores best on grainy pictures.
    enc->gop_size = KeyFramePlan::dvdGroupFrames(f.framerate, f.frameTime);
    enc->max_b_frames = 1;
    enc->thread_type = FF_THREAD_SLICE;
    // The disc's space is budgeted by the bitrate asked, so spend it: let
    // the quantiser go down to its finest step (the encoder stops at the
    // second by default) and keep the B-frame close to its neighbours
    // (1.25 by default starves it). Content that needs the bits then lands
    // near the rate asked; the buffer model still bounds the peak.
    enc->qmin = 1;
    enc->b_quant_factor = 1.1f;
    if (fields) {
        // Field pictures of interlaced sources are coded as fields, and
        // each frame carries its own field order.
        enc->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    }
}

}  // namespace

bool VideoEncoder::open(LMFFMovieFileOutputFormat& f, bool fields, OutputMuxer& muxer,
                        KeyFramePlan plan)
{
    if (f.framerate < 1 || f.frameTime < 1) {
        qWarning() << "Lumenta: no frame rate, no video";
        return false;
    }
    const bool dvd = muxer.isDvd();
    AVCodecID id = static_cast<AVCodecID>(f.video_codec);
    if (dvd) {
        id = AV_CODEC_ID_MPEG2VIDEO;
        useDvdFrames(f);
    }
    if (id == AV_CODEC_ID_NONE) {
        id = muxer.defaultVideoCodec();
    }
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec || f.width < 2 || f.height < 2) {
        qWarning() << "Lumenta: no video encoder for" << avcodec_get_name(id) << f.width
                   << f.height;
        return false;
    }
    CodecContextPtr enc(avcodec_alloc_context3(codec));
    enc->width = f.width;
    enc->height = f.height;
    enc->time_base = AVRational{f.frameTime, f.framerate};
    enc->framerate = AVRational{f.framerate, f.frameTime};
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    // Every road brings its pictures to BT.601 of limited range (see
    // PictureColours); the stream says so.
    enc->colorspace = dvd && f.height == 480 ? AVCOL_SPC_SMPTE170M : AVCOL_SPC_BT470BG;
    enc->color_range = AVCOL_RANGE_MPEG;
    if (codec->pix_fmts) {
        bool found = false;
        for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
            found = found || *p == AV_PIX_FMT_YUV420P;
        }
        if (!found) {
            enc->pix_fmt = codec->pix_fmts[0];
        }
    }
    if (f.aspect > 0.01f) {
        enc->sample_aspect_ratio = av_d2q(static_cast<double>(f.aspect) * f.height / f.width, 255);
    } else {
        enc->sample_aspect_ratio = AVRational{1, 1};
    }
    enc->bit_rate = f.video_bitrate > 0 ? f.video_bitrate : 6000000;
    // Slices on the export's share of the cores (one when no more threads
    // can be had: FFmpeg then encodes on the caller's thread).
    enc->thread_count = lm_get_export_threads();
    if (dvd) {
        useDvdCoding(enc.get(), f, fields);
    } else {
        enc->gop_size = 12;
    }
    plan.plan(enc->gop_size, AVRational{qMax(f.framerate, 1), qMax(f.frameTime, 1)}, dvd);
    m_plan = std::move(plan);
    if (muxer.needsGlobalHeader()) {
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    if (dvd) {
        av_dict_set_int(&options, "lmin", FF_QP2LAMBDA, 0);  // quantiser 1
        if (fields) {
            av_dict_set_int(&options, "alternate_scan", 1, 0);
        }
    }
    const int ret = openCodec(enc.get(), codec, &options);
    av_dict_free(&options);
    if (ret < 0) {
        qWarning().noquote() << "Lumenta: cannot open the video encoder:" << errorText(ret);
        return false;
    }
    AVStream* stream = muxer.addStream(enc.get());
    if (!stream) {
        return false;
    }
    stream->sample_aspect_ratio = enc->sample_aspect_ratio;
    stream->avg_frame_rate = enc->framerate;
    // The buffer model (CPB) tells the muxer the DVD buffer size.
    for (int i = 0; i < enc->nb_coded_side_data; ++i) {
        const AVPacketSideData& side = enc->coded_side_data[i];
        if (uint8_t* data = av_stream_new_side_data(stream, side.type, side.size)) {
            std::memcpy(data, side.data, side.size);
        }
    }
    m_muxer = &muxer;
    m_stream = stream;
    m_fields = fields;
    m_encoder = std::move(enc);
    return true;
}

bool VideoEncoder::start()
{
    try {
        m_encoderThread = std::thread([this] { runEncoder(); });
        m_conversionThread = std::thread([this] { runConversions(); });
    } catch (const std::system_error& error) {
        m_failure.fail(QStringLiteral("no thread for the video could be started: %1")
                           .arg(QString::fromLocal8Bit(error.what())),
                       0);
        stop();
        return false;
    }
    return true;
}

void VideoEncoder::release()
{
    m_encoder.reset();
    m_lastItemFrame.reset();
    m_contextScaler.release();
    m_itemScaler.release();
    m_fieldScaler.release();
    for (HdrFrameConverter& converter : m_hdrConverters) {
        converter.release();
    }
    m_framePool.reset();
    m_contextPool.reset();
}

// Lets the conversions still waiting go to the encoder, which then closes.
void VideoEncoder::stop()
{
    {
        std::lock_guard lock(m_conversionMutex);
        m_conversionsClosed = true;
    }
    m_conversionChanged.notify_all();
    if (m_conversionThread.joinable()) {
        m_conversionThread.join();
    } else {
        std::lock_guard lock(m_queueMutex);  // the conversions' thread never ran
        m_queueClosed = true;
    }
    m_queueChanged.notify_all();
    if (m_encoderThread.joinable()) {
        m_encoderThread.join();
    }
}

void VideoEncoder::take(FramePtr source, bool context)
{
    {
        std::unique_lock lock(m_conversionMutex);
        m_conversionChanged.wait(lock, [this] {
            return m_conversions.size() < kConversionLimit || m_conversionsClosed;
        });
        if (m_conversionsClosed) {
            return;
        }
        m_conversions.push_back(Conversion{std::move(source), context, m_taken.load()});
        ++m_taken;
    }
    m_conversionChanged.notify_all();
}

void VideoEncoder::runConversions()
{
    const WorkerThreads::Running worker;
    for (;;) {
        Conversion job;
        {
            std::unique_lock lock(m_conversionMutex);
            m_conversionChanged.wait(
                lock, [this] { return m_conversionsClosed || !m_conversions.empty(); });
            if (m_conversions.empty()) {
                break;
            }
            job = std::move(m_conversions.front());
            m_conversions.pop_front();
        }
        m_conversionChanged.notify_all();
        if (startHdr(job)) {
            continue;
        }
        // Frames go on in order: an HDR frame still being converted first.
        finishHdr();
        FramePtr frame = convert(job);
        if (!frame) {
            continue;
        }
        frame->pts = job.pts;
        frame->pict_type = m_plan.pictureTypeAt(job.pts);
        submit(std::move(frame));
    }
    finishHdr();
    std::lock_guard lock(m_queueMutex);
    m_queueClosed = true;
    m_queueChanged.notify_all();
}

FramePtr VideoEncoder::convert(Conversion& job)
{
    FramePtr frame;
    if (!job.source) {
        holdLastField();
        frame.reset(m_lastItemFrame ? av_frame_clone(m_lastItemFrame.get()) : nullptr);
        if (m_lastItemFrame && !frame) {
            m_failure.fail(QStringLiteral("no memory for a repeated frame"), 0);
        }
        return frame;
    }
    if (job.context && isEncoderShape(job.source.get())) {
        // A picture already in the encoder's shape needs no conversion; one
        // whose fields the edits kept is coded in fields, in their order,
        // where the stream codes fields.
        frame = std::move(job.source);
        const bool keepFields = m_fields && frame->interlaced_frame;
        frame->interlaced_frame = keepFields ? 1 : 0;
        frame->top_field_first = keepFields ? frame->top_field_first : 1;
        frame->sample_aspect_ratio = m_encoder->sample_aspect_ratio;
        return frame;
    }
    const AVFrame* source = job.source.get();
    const PictureColours colours = PictureColours::of(source);
    frame = poolFrame();
    if (!frame) {
        m_failure.fail(QStringLiteral("no memory for a frame"), 0);
        return nullptr;
    }
    // A frame of fields keeps them apart (a height that does not split into
    // two 4:2:0 fields is scaled whole).
    const bool keepFields = m_fields && !job.context && source->interlaced_frame &&
                            m_fieldScaler.scaleFields(source, frame.get());
    // Otherwise its two fields, taken at different instants, would be woven
    // into one picture that shows every moving thing twice, combed: it is
    // made one picture of its field shown first, as the edit chain makes it.
    const FramePtr firstField = !keepFields && !job.context && source->interlaced_frame
                                    ? fieldPicture(source, source->top_field_first ? 0 : 1)
                                    : nullptr;
    frame->interlaced_frame = keepFields ? 1 : 0;
    frame->top_field_first = keepFields ? source->top_field_first : 1;
    FrameScaler& scaler = job.context ? m_contextScaler : m_itemScaler;
    const bool scaled =
        keepFields || scaler.scale(firstField ? firstField.get() : source, frame.get());
    if (!scaled || (!job.context && !colours.toDiscMatrix(frame.get()))) {
        // A picture the decoder or a drawing context gave fits the scaler:
        // what it cannot have is memory (its threads' stacks among it).
        m_failure.fail(job.context
                           ? QStringLiteral("not enough memory to convert the picture's colours")
                           : QStringLiteral("not enough memory to scale the picture"),
                       0);
        return nullptr;
    }
    if (!job.context) {
        m_lastItemFrame.reset(av_frame_clone(frame.get()));
        m_lastItemHeld = false;
    }
    return frame;
}

bool VideoEncoder::startHdr(Conversion& job)
{
    if (!job.source || job.context || !PictureColours::of(job.source.get()).isHdr()) {
        return false;
    }
    PendingHdr next{std::move(job.source), poolFrame(), job.pts, m_nextHdrConverter};
    if (!next.frame) {
        m_failure.fail(QStringLiteral("no memory for a frame"), 0);
        return true;
    }
    m_hdrConverters[next.converter].start(next.source.get(), next.frame.get());
    m_nextHdrConverter = 1 - m_nextHdrConverter;
    finishHdr();
    m_pendingHdr = std::move(next);
    return true;
}

void VideoEncoder::finishHdr()
{
    if (!m_pendingHdr) {
        return;
    }
    PendingHdr done = std::move(*m_pendingHdr);
    m_pendingHdr.reset();
    if (!m_hdrConverters[done.converter].finish()) {
        // An HDR picture the writer took converts unless memory runs out.
        m_failure.fail(QStringLiteral("not enough memory to convert the HDR picture"), 0);
        return;
    }
    FramePtr frame = std::move(done.frame);
    frame->colorspace = AVCOL_SPC_BT470BG;
    // Its fields are not kept apart: the light of a picture is brought to
    // SDR whole.
    frame->interlaced_frame = 0;
    frame->top_field_first = 1;
    frame->sample_aspect_ratio = m_encoder->sample_aspect_ratio;
    m_lastItemFrame.reset(av_frame_clone(frame.get()));
    m_lastItemHeld = false;
    frame->pts = done.pts;
    frame->pict_type = m_plan.pictureTypeAt(done.pts);
    submit(std::move(frame));
}

void VideoEncoder::holdLastField()
{
    if (!m_lastItemFrame || !m_lastItemFrame->interlaced_frame || m_lastItemHeld) {
        return;
    }
    const bool topFirst = m_lastItemFrame->top_field_first != 0;
    FramePtr held = fieldPicture(m_lastItemFrame.get(), topFirst ? 1 : 0);
    if (!held) {
        return;  // repeated as it is
    }
    held->interlaced_frame = 1;
    held->top_field_first = topFirst ? 1 : 0;
    m_lastItemFrame = std::move(held);
    m_lastItemHeld = true;
}

void VideoEncoder::submit(FramePtr frame)
{
    {
        std::unique_lock lock(m_queueMutex);
        m_queueChanged.wait(lock, [this] { return m_queue.size() < kQueueLimit || m_queueClosed; });
        if (m_queueClosed) {
            return;
        }
        m_queue.push_back(std::move(frame));
    }
    m_queueChanged.notify_all();
}

void VideoEncoder::runEncoder()
{
    const WorkerThreads::Running worker;
    for (;;) {
        FramePtr frame;
        {
            std::unique_lock lock(m_queueMutex);
            m_queueChanged.wait(lock, [this] { return m_queueClosed || !m_queue.empty(); });
            if (m_queue.empty()) {
                break;
            }
            frame = std::move(m_queue.front());
            m_queue.pop_front();
        }
        m_queueChanged.notify_all();
        const int ret = avcodec_send_frame(m_encoder.get(), frame.get());
        if (ret < 0) {
            m_failure.fail(QStringLiteral("video frame"), ret);
            continue;
        }
        m_muxer->drain(m_encoder.get(), m_stream, false);
    }
    m_muxer->drain(m_encoder.get(), m_stream, true);
}

bool VideoEncoder::isEncoderShape(const AVFrame* frame) const
{
    const AVCodecContext* encoder = m_encoder.get();
    return frame->format == encoder->pix_fmt && frame->width == encoder->width &&
           frame->height == encoder->height && frame->color_range != AVCOL_RANGE_JPEG;
}

FramePtr VideoEncoder::poolFrame()
{
    const AVCodecContext* encoder = m_encoder.get();
    const auto format = encoder->pix_fmt;
    const int size = av_image_get_buffer_size(format, encoder->width, encoder->height, 64);
    if (size <= 0) {
        return nullptr;
    }
    if (!m_framePool) {
        m_framePool.reset(av_buffer_pool_init(static_cast<size_t>(size), nullptr));
    }
    FramePtr frame = makeFrame();
    if (!frame || !m_framePool) {
        return nullptr;
    }
    frame->format = format;
    frame->width = encoder->width;
    frame->height = encoder->height;
    frame->sample_aspect_ratio = encoder->sample_aspect_ratio;
    frame->buf[0] = av_buffer_pool_get(m_framePool.get());
    if (!frame->buf[0] || av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data,
                                               format, frame->width, frame->height, 64) < 0) {
        return nullptr;
    }
    return frame;
}

FramePtr VideoEncoder::contextCopy(const QImage& image)
{
    if (image.isNull() || image.depth() != 32) {
        return nullptr;
    }
    const int lineBytes = image.width() * 4;
    const int stride = FFALIGN(lineBytes, 64);
    const size_t size = static_cast<size_t>(stride) * image.height();
    FramePtr frame = makeFrame();
    if (!frame) {
        return nullptr;
    }
    if (!m_contextPool) {
        m_contextPool.reset(av_buffer_pool_init(size, nullptr));
    }
    frame->buf[0] = m_contextPool ? av_buffer_pool_get(m_contextPool.get()) : nullptr;
    if (!frame->buf[0] || frame->buf[0]->size < size) {
        return nullptr;
    }
    frame->format = AV_PIX_FMT_RGB32;
    frame->width = image.width();
    frame->height = image.height();
    frame->data[0] = frame->buf[0]->data;
    frame->linesize[0] = stride;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(frame->data[0] + static_cast<ptrdiff_t>(y) * stride, image.constScanLine(y),
                    static_cast<size_t>(lineBytes));
    }
    return frame;
}

}  // namespace lumenta
