/*
 * Builds an FFmpeg output file: prepare() picks the container from the path's extension and makes
 * the context, streams are added from encoders or copied from a media file, and start() opens the
 * file and writes the header. Packets then go through writePacket(), which rescales their times
 * and interleaves them under m_mutex, recording failures in m_failure instead of stopping.
 * finish() writes the trailer before closing, while abandon() closes and deletes the file.
 */
#include "OutputMuxer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace lumenta {

namespace {

constexpr int kDvdMuxRate = 10080000;

}  // namespace

bool OutputMuxer::prepare(const QString& path)
{
    // An existing context is kept, so a second call with another path keeps the first call's
    // container.
    if (m_output) {
        return true;
    }
    if (path.isEmpty()) {
        qWarning() << "Lumenta: the writer has no path";
        return false;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    m_dvdContainer = suffix == QLatin1String("dvd");
    m_dvd = m_dvdContainer || suffix == QLatin1String("dvdpart");
    const AVOutputFormat* container =
        m_dvdContainer ? av_guess_format("dvd", nullptr, nullptr)
        : m_dvd        ? av_guess_format("nut", nullptr, nullptr)
                       : av_guess_format(nullptr, QFile::encodeName(path).constData(), nullptr);
    if (!container) {
        qWarning().noquote() << "Lumenta: no container for" << path;
        return false;
    }
    if (avformat_alloc_output_context2(&m_output, container, nullptr,
                                       QFile::encodeName(path).constData()) < 0) {
        // The pointer is reset so that isPrepared() stays false after a failed allocation.
        m_output = nullptr;
        return false;
    }
    return true;
}

AVStream* OutputMuxer::addStream(const AVCodecContext* encoder)
{
    AVStream* stream = avformat_new_stream(m_output, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) {
        return nullptr;
    }
    // The muxer may change a stream's time base when the header is written, which is why packets
    // are rescaled from the codec's time base at write time.
    stream->time_base = encoder->time_base;
    return stream;
}

AVStream* OutputMuxer::copyStream(const LMMedia::Ptr& media, bool video)
{
    if (!media) {
        return nullptr;
    }
    const QList<LMStreamInfo> streams = video ? media->videos() : media->audios();
    if (streams.isEmpty()) {
        return nullptr;
    }
    FormatInputPtr input = openInput(media->url());
    if (!input) {
        return nullptr;
    }
    const AVStream* source = input->streams[streams.first().index];
    AVStream* stream = avformat_new_stream(m_output, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0) {
        return nullptr;
    }
    // The codec tag is cleared so the output container chooses its own, since a tag valid in the
    // source container may not be valid in this one.
    stream->codecpar->codec_tag = 0;
    stream->time_base = source->time_base;
    stream->sample_aspect_ratio = source->sample_aspect_ratio;
    return stream;
}

bool OutputMuxer::start(const QString& path)
{
    m_path = path;
    const QByteArray name = QFile::encodeName(m_path);
    int ret = 0;
    // Formats flagged AVFMT_NOFILE do their own output, so no I/O context is opened for them.
    if (!(m_output->oformat->flags & AVFMT_NOFILE)) {
        ret = avio_open(&m_output->pb, name.constData(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            qWarning().noquote() << "Lumenta: cannot create" << m_path << ":" << errorText(ret);
            return false;
        }
    }
    AVDictionary* options = nullptr;
    if (m_dvdContainer) {
        av_dict_set_int(&options, "muxrate", kDvdMuxRate, 0);
        av_dict_set_int(&options, "packetsize", 2048, 0);
    } else if (m_dvd) {
        // A part is read once, from its start, by this library: it needs no
        // syncpoints, which the muxer would otherwise keep in memory for
        // every frame of a film (NUT's pipe mode, of its version 4).
        av_dict_set(&options, "syncpoints", "none", 0);
        m_output->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    }
    ret = avformat_write_header(m_output, &options);
    av_dict_free(&options);
    if (ret < 0) {
        qWarning().noquote() << "Lumenta: cannot start" << m_path << ":" << errorText(ret);
        abandon();
        return false;
    }
    return true;
}

void OutputMuxer::writePacket(AVPacket* packet, AVStream* stream, AVRational codecTimeBase)
{
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, codecTimeBase, stream->time_base);
    std::lock_guard lock(m_mutex);
    const int ret = av_interleaved_write_frame(m_output, packet);
    if (ret < 0) {
        m_failure.fail(QStringLiteral("packet"), ret);
    }
}

void OutputMuxer::writeCopied(const LMFFItem::Data& data, AVStream* stream)
{
    PacketPtr packet(av_packet_clone(data.packet.get()));
    if (!packet) {
        m_failure.fail(QStringLiteral("no memory for a packet"), 0);
        return;
    }
    const AVRational us{1, AV_TIME_BASE};
    // Both times pass through microseconds, the unit of the shift: with timeBase 1/90000, a pts of
    // 180000 is 2000000 µs; a shift of 500000 leaves 1500000 µs, written back as a pts of 135000.
    const LMMediaTime shift = data.containerStart + data.realStart;
    for (int64_t* ts : {&packet->pts, &packet->dts}) {
        if (*ts != AV_NOPTS_VALUE) {
            *ts = av_rescale_q(av_rescale_q(*ts, data.timeBase, us) - shift, us, data.timeBase);
        }
    }
    writePacket(packet.get(), stream, data.timeBase);
}

void OutputMuxer::drain(AVCodecContext* encoder, AVStream* stream, bool flush)
{
    if (flush) {
        // A null frame puts the encoder into draining, after which receiving returns AVERROR_EOF
        // once every packet is out.
        avcodec_send_frame(encoder, nullptr);
    }
    PacketPtr packet = makePacket();
    for (;;) {
        const int ret = avcodec_receive_packet(encoder, packet.get());
        // Without a flush, EAGAIN means the encoder wants more input, so the packets it still
        // holds come out in a later drain.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
            return;
        }
        if (ret < 0) {
            m_failure.fail(QStringLiteral("encoding"), ret);
            return;
        }
        writePacket(packet.get(), stream, encoder->time_base);
        av_packet_unref(packet.get());
    }
}

void OutputMuxer::finish()
{
    int ret = 0;
    {
        std::lock_guard lock(m_mutex);
        ret = av_write_trailer(m_output);
    }
    if (ret < 0) {
        m_failure.fail(QStringLiteral("trailer"), ret);
    }
    close();
}

void OutputMuxer::abandon()
{
    close();
    QFile::remove(m_path);
}

void OutputMuxer::close()
{
    if (m_output) {
        // The I/O context is closed only when start() opened one; pb stays null if start() never
        // ran.
        if (m_output->pb && !(m_output->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&m_output->pb);
        }
        avformat_free_context(m_output);
        m_output = nullptr;
    }
}

}  // namespace lumenta
