/*
 * Encodes float audio into the muxer's audio stream. write() converts each buffer to the encoder's
 * format, rate and layout and queues it in a FIFO, and encode() takes whole encoder frames from
 * the FIFO, stamping each with the count of samples sent so far. open() must succeed before any
 * other call. When followVideo() is set, frames wait until the video has been written far enough
 * to cover them. finish() pads the last partial frame, drops what the video never reached, and
 * drains the encoder.
 */
#include "AudioEncoder.h"

#include <QDebug>

namespace lumenta {

namespace {

constexpr int kDvdAudioRate = 48000;
constexpr int kDvdAudioBitrate = 448000;

}  // namespace

// Writes back into `f` what a DVD forces: AC-3 at 48 kHz in stereo, with the bitrate capped at 448
// kbit/s (asking for 640000 or for none both give 448000).
bool AudioEncoder::open(LMFFMovieFileOutputFormat& f, OutputMuxer& muxer)
{
    AVCodecID id = static_cast<AVCodecID>(f.audio_codec);
    if (muxer.isDvd()) {
        id = AV_CODEC_ID_AC3;
        f.sample_rate = kDvdAudioRate;
        f.audio_bitrate =
            f.audio_bitrate > 0 ? qMin(f.audio_bitrate, kDvdAudioBitrate) : kDvdAudioBitrate;
        f.channel_layout = static_cast<int64_t>(AV_CH_LAYOUT_STEREO);
    }
    if (id == AV_CODEC_ID_NONE) {
        id = muxer.defaultAudioCodec();
    }
    const AVCodec* codec = avcodec_find_encoder(id);
    // A zero sample rate would otherwise give a 1/0 time base below.
    if (!codec || f.sample_rate <= 0) {
        qWarning() << "Lumenta: no audio encoder for" << avcodec_get_name(id);
        return false;
    }
    CodecContextPtr enc(avcodec_alloc_context3(codec));
    enc->sample_rate = f.sample_rate;
    const uint64_t mask =
        f.channel_layout ? static_cast<uint64_t>(f.channel_layout) : AV_CH_LAYOUT_STEREO;
    av_channel_layout_from_mask(&enc->ch_layout, mask);
    // Takes the codec's first sample format, unless the codec also takes planar float, which is
    // then chosen.
    enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    if (codec->sample_fmts) {
        for (const AVSampleFormat* s = codec->sample_fmts; *s != AV_SAMPLE_FMT_NONE; ++s) {
            if (*s == AV_SAMPLE_FMT_FLTP) {
                enc->sample_fmt = *s;
            }
        }
    }
    enc->bit_rate = f.audio_bitrate > 0 ? f.audio_bitrate : 128000;
    enc->time_base = AVRational{1, f.sample_rate};
    if (muxer.needsGlobalHeader()) {
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int ret = avcodec_open2(enc.get(), codec, nullptr);
    if (ret < 0) {
        qWarning().noquote() << "Lumenta: cannot open the audio encoder:" << errorText(ret);
        return false;
    }
    AVStream* stream = muxer.addStream(enc.get());
    if (!stream) {
        return false;
    }
    m_muxer = &muxer;
    m_stream = stream;
    m_encoder = std::move(enc);
    // Until setInputFormat() is called, input is taken as interleaved float at the encoder's rate
    // and in its channel layout.
    m_input.sample_fmt = AV_SAMPLE_FMT_FLT;
    m_input.channel_layout = static_cast<int64_t>(mask);
    m_input.sample_rate = f.sample_rate;
    const int frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
    // The FIFO starts with room for four encoder frames (4096 samples for a 1024-sample codec);
    // av_audio_fifo_write grows it when more is queued.
    m_fifo.reset(av_audio_fifo_alloc(m_encoder->sample_fmt, m_encoder->ch_layout.nb_channels,
                                     frameSize * 4));
    return true;
}

LMFFAudioFormat AudioEncoder::outputFormat() const
{
    LMFFAudioFormat format;
    format.sample_fmt = m_encoder->sample_fmt;
    format.sample_rate = m_encoder->sample_rate;
    format.channel_layout = static_cast<int64_t>(m_encoder->ch_layout.u.mask);
    return format;
}

void AudioEncoder::setInputFormat(const LMFFAudioFormat& format)
{
    std::lock_guard lock(m_mutex);
    m_input = format;
    // Dropping the resampler makes the next write() build one for the new input format.
    m_resampler.reset();
}

void AudioEncoder::followVideo(std::function<int64_t()> videoFrames, AVRational frameRate)
{
    m_videoFrames = std::move(videoFrames);
    m_frameRate = frameRate;
}

void AudioEncoder::write(const uint8_t* buffer, int frames)
{
    std::lock_guard lock(m_mutex);
    if (!ensureResampler()) {
        return;
    }
    // Room for `frames` input samples plus what the resampler still buffers. When there is no room
    // or no memory, the file is marked failed and this buffer is lost.
    const int capacity = swr_get_out_samples(m_resampler.get(), frames);
    uint8_t** data = nullptr;
    if (capacity <= 0 ||
        av_samples_alloc_array_and_samples(&data, nullptr, m_encoder->ch_layout.nb_channels,
                                           capacity, m_encoder->sample_fmt, 0) < 0) {
        m_failure.fail(QStringLiteral("no memory for audio"), 0);
        return;
    }
    // Only one input plane is passed, so the input format must be packed (interleaved).
    const uint8_t* in[1] = {buffer};
    const int count = swr_convert(m_resampler.get(), data, capacity, in, frames);
    if (count < 0) {
        m_failure.fail(QStringLiteral("audio conversion"), count);
    } else if (count > 0 &&
               av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(data), count) < count) {
        m_failure.fail(QStringLiteral("no memory for audio"), 0);
    }
    av_freep(&data[0]);
    av_freep(&data);
    encode(false);
}

// The resampler from the input format to the encoder's, made on first use
// (and again after the input format changed).
bool AudioEncoder::ensureResampler()
{
    if (m_resampler) {
        return true;
    }
    AVChannelLayout in{};
    AVChannelLayout& out = m_encoder->ch_layout;
    // An input layout of zero is taken as stereo.
    av_channel_layout_from_mask(
        &in, static_cast<uint64_t>(m_input.channel_layout ? m_input.channel_layout
                                                          : AV_CH_LAYOUT_STEREO));
    SwrContext* swr = nullptr;
    int ret = swr_alloc_set_opts2(&swr, &out, m_encoder->sample_fmt, m_encoder->sample_rate, &in,
                                  static_cast<AVSampleFormat>(m_input.sample_fmt),
                                  m_input.sample_rate, 0, nullptr);
    if (ret >= 0) {
        ret = swr_init(swr);
    }
    if (ret < 0) {
        swr_free(&swr);
        m_failure.fail(QStringLiteral("audio conversion"), ret);
        return false;
    }
    m_resampler.reset(swr);
    return true;
}

void AudioEncoder::release()
{
    // Encodes the whole frames queued so far without flushing; a partial frame stays in the FIFO.
    if (!m_encoder) {
        return;
    }
    std::lock_guard lock(m_mutex);
    encode(false);
}

void AudioEncoder::finish()
{
    if (!m_encoder) {
        return;
    }
    std::lock_guard lock(m_mutex);
    encode(true);
    m_muxer->drain(m_encoder.get(), m_stream, true);
}

int64_t AudioEncoder::allowedEnd() const
{
    if (!m_videoFrames) {
        return INT64_MAX;
    }
    // The sample count the video written so far covers. Example: 250 frames at 25/1 and 48 kHz
    // gives 250 × 1 × 48000 / 25 = 480000 samples.
    return av_rescale(m_videoFrames() * m_frameRate.den, m_encoder->sample_rate, m_frameRate.num);
}

void AudioEncoder::encode(bool final)
{
    if (!m_encoder || !m_fifo) {
        return;
    }
    const int frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
    // The encoder's leading padding is not counted against the video's end.
    const int64_t padding = m_encoder->initial_padding;
    const int64_t limit = allowedEnd();
    for (;;) {
        const int available = av_audio_fifo_size(m_fifo.get());
        // Waits for a whole frame, except at the end, when a shorter remainder is sent padded with
        // silence.
        if (available <= 0 || (available < frameSize && !final)) {
            return;
        }
        // Example: 1024-sample frames, no padding and a limit of 480000. After 479232 samples have
        // been sent, the next frame would end at 480256, past the limit. It then waits for more
        // video, or at the end is dropped along with the rest of the FIFO.
        if (m_samplesSent + frameSize - padding > limit) {
            if (final) {
                av_audio_fifo_reset(m_fifo.get());
            }
            return;
        }
        FramePtr frame = makeFrame();
        if (!frame) {
            m_failure.fail(QStringLiteral("no memory for audio"), 0);
            return;
        }
        frame->nb_samples = frameSize;
        frame->format = m_encoder->sample_fmt;
        frame->sample_rate = m_encoder->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            m_failure.fail(QStringLiteral("no memory for audio"), 0);
            return;
        }
        const int got = av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data),
                                           qMin(available, frameSize));
        // Only the final short frame reaches this point: its tail is filled with silence.
        if (got < frameSize) {
            av_samples_set_silence(frame->data, got, frameSize - got, frame->ch_layout.nb_channels,
                                   static_cast<AVSampleFormat>(frame->format));
        }
        // The pts counts samples, in the encoder's 1/sample_rate time base.
        frame->pts = m_samplesSent;
        m_samplesSent += frameSize;
        const int ret = avcodec_send_frame(m_encoder.get(), frame.get());
        if (ret < 0) {
            m_failure.fail(QStringLiteral("audio frame"), ret);
            return;
        }
        // Hands each packet the encoder has ready to the muxer after every frame, so packets do
        // not pile up in the encoder.
        m_muxer->drain(m_encoder.get(), m_stream, false);
    }
}

}  // namespace lumenta
