#include "lumenta/LMMediaSource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>

#include "FFmpeg.h"
#include "PacketReach.h"
#include "TransportClockJoin.h"
#include "lumenta/LMDVD.h"
#include "lumenta/LMFunctions.h"
#include "platform/BoundedFile.h"
#include "platform/BoundedImage.h"

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
}

namespace {

LMStreamInfo::FieldOrder fieldOrderOf(const AVCodecParameters& par)
{
    switch (par.field_order) {
        case AV_FIELD_TT:
        case AV_FIELD_BT:
            return LMStreamInfo::FieldOrder::TopFirst;
        case AV_FIELD_BB:
        case AV_FIELD_TB:
            return LMStreamInfo::FieldOrder::BottomFirst;
        default:
            return par.codec_id == AV_CODEC_ID_DVVIDEO ? LMStreamInfo::FieldOrder::BottomFirst
                                                       : LMStreamInfo::FieldOrder::Progressive;
    }
}

LMMediaTime toMediaTime(int64_t value, AVRational timeBase)
{
    if (value == AV_NOPTS_VALUE) {
        return 0;
    }
    return av_rescale_q(value, timeBase, AVRational{1, AV_TIME_BASE});
}

// The quarter turn (counter-clockwise degrees) the stream's display matrix
// asks for; 0 without one or for an angle that is no quarter turn.
int displayRotation(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t)) {
        return 0;
    }
    const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(data));
    if (!std::isfinite(angle)) {
        return 0;
    }
    const long quarter = std::lround(angle / 90.0);
    if (std::fabs(angle - quarter * 90.0) > 1.0) {
        return 0;
    }
    return static_cast<int>(((quarter % 4) + 4) % 4) * 90;
}

LMStreamInfo describe(const AVStream* stream)
{
    const AVCodecParameters* par = stream->codecpar;
    LMStreamInfo info;
    info.index = stream->index;
    info.codecId = par->codec_id;
    info.codecName = QString::fromUtf8(lm_get_codec_name_by_id(par->codec_id));
    info.duration = toMediaTime(stream->duration, stream->time_base);
    if (const AVDictionaryEntry* lang = av_dict_get(stream->metadata, "language", nullptr, 0)) {
        info.language = QString::fromUtf8(lang->value);
    }
    switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            info.kind = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
                            ? LMStreamInfo::Kind::Other
                            : LMStreamInfo::Kind::Video;
            info.width = par->width;
            info.height = par->height;
            if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
                info.frameRate = av_q2d(stream->avg_frame_rate);
            } else if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0) {
                info.frameRate = av_q2d(stream->r_frame_rate);
            }
            if (par->sample_aspect_ratio.num > 0 && par->sample_aspect_ratio.den > 0) {
                info.sampleAspect = av_q2d(par->sample_aspect_ratio);
            }
            info.rotation = displayRotation(stream);
            info.fieldOrder = fieldOrderOf(*par);
            if (info.rotation == 90 || info.rotation == 270) {
                std::swap(info.width, info.height);
                info.sampleAspect = 1.0 / info.sampleAspect;
            }
            break;
        case AVMEDIA_TYPE_AUDIO:
            info.kind = LMStreamInfo::Kind::Audio;
            info.sampleRate = par->sample_rate;
            info.channels = par->ch_layout.nb_channels;
            if (par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) {
                info.channelLayout = static_cast<int64_t>(par->ch_layout.u.mask);
            } else {
                AVChannelLayout layout{};
                av_channel_layout_default(&layout, par->ch_layout.nb_channels);
                info.channelLayout = static_cast<int64_t>(layout.u.mask);
            }
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            info.kind = LMStreamInfo::Kind::Subtitle;
            break;
        default:
            info.kind = LMStreamInfo::Kind::Other;
            break;
    }
    return info;
}

bool isEncrypted(const AVStream* stream)
{
    for (int i = 0; i < stream->nb_side_data; ++i) {
        if (stream->side_data[i].type == AV_PKT_DATA_ENCRYPTION_INIT_INFO) {
            return true;
        }
    }
    const uint32_t tag = stream->codecpar->codec_tag;
    return tag == MKTAG('e', 'n', 'c', 'v') || tag == MKTAG('e', 'n', 'c', 'a') ||
           tag == MKTAG('d', 'r', 'm', 's') || tag == MKTAG('d', 'r', 'm', 'i');
}

// What reading a container's packets (without decoding them) tells.
struct PacketScan {
    bool encrypted = false;
    bool anyMedia = false;               // a packet of an audio or video stream
    LMMediaTime end = AV_NOPTS_VALUE;    // the latest packet end, when measured
    QHash<int, LMMediaTime> streamEnds;  // per stream, when measured
};

// Common encryption marks its packets, and a file with media data has some
// in its first packets: a few are enough to tell both. With `measure` every
// packet is read to find where the streams really end.
PacketScan scanPackets(AVFormatContext* input, bool measure)
{
    PacketScan scan;
    lumenta::PacketPtr packet = lumenta::makePacket();
    for (int i = 0; (measure || i < 16) && av_read_frame(input, packet.get()) >= 0; ++i) {
        size_t size = 0;
        if (av_packet_get_side_data(packet.get(), AV_PKT_DATA_ENCRYPTION_INFO, &size)) {
            scan.encrypted = true;
        }
        const AVStream* stream = input->streams[packet->stream_index];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO) {
            scan.anyMedia = true;
            const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (measure && at != AV_NOPTS_VALUE) {
                const LMMediaTime end =
                    av_rescale_q(at + qMax<int64_t>(packet->duration, 0), stream->time_base,
                                 AVRational{1, AV_TIME_BASE});
                scan.end = scan.end == AV_NOPTS_VALUE ? end : qMax(scan.end, end);
                scan.streamEnds[stream->index] = qMax(scan.streamEnds.value(stream->index), end);
            }
        }
        av_packet_unref(packet.get());
    }
    return scan;
}

// The length of a transport or program stream cut short inside a packet:
// where every stream still has packets, not the length of the stream it
// carried ahead (PacketReach). The streams' own lengths end there too. Any
// other file keeps `duration`.
LMMediaTime cutStreamLength(AVFormatContext* input, LMMediaTime start, LMMediaTime duration,
                            QList<LMStreamInfo>& streams)
{
    if (duration <= 0 || !lumenta::PacketReach::endsInsideAPacket(input)) {
        return duration;
    }
    const std::optional<LMMediaTime> end =
        lumenta::PacketReach::everyStreamEnd(input, start + duration);
    if (!end || *end - start >= duration) {
        return duration;
    }
    const LMMediaTime length = qMax<LMMediaTime>(*end - start, 0);
    qInfo().noquote() << "Lumenta: the stream" << input->url << "is cut short; its streams end at"
                      << lm_ff_time_to_double(length) << "s, not at"
                      << lm_ff_time_to_double(duration) << "s";
    for (LMStreamInfo& s : streams) {
        s.duration = s.duration > 0 ? qMin(s.duration, length) : s.duration;
    }
    return length;
}

// The length of a Matroska file, where its last frames end (PacketReach::
// framedEnd): its muxer may have claimed a picture's default length for the
// last frame of pictures of variable rate. The streams' own lengths end
// there too. Any other file, and one whose end cannot be read, keeps
// `duration`.
LMMediaTime framedLength(AVFormatContext* input, LMMediaTime start, LMMediaTime duration,
                         QList<LMStreamInfo>& streams)
{
    if (duration <= 0 || !QByteArray(input->iformat->name).contains("matroska")) {
        return duration;
    }
    const std::optional<LMMediaTime> end = lumenta::PacketReach::framedEnd(input, start + duration);
    // Less than a millisecond is the container's rounding.
    if (!end || *end - start > duration - 1000 || *end <= start) {
        return duration;
    }
    const LMMediaTime length = *end - start;
    qInfo().noquote() << "Lumenta: the frames of" << input->url << "end at"
                      << lm_ff_time_to_double(length) << "s; the file claims"
                      << lm_ff_time_to_double(duration) << "s";
    for (LMStreamInfo& s : streams) {
        s.duration = s.duration > 0 ? qMin(s.duration, length) : s.duration;
    }
    return length;
}

}  // namespace

LMMediaSource::LMMediaSource(QString path) : m_path(std::move(path))
{
    if (!LMDVD::folderRoot(m_path).isEmpty()) {
        m_isDVD = true;
    } else if (LMDVD::isImage(m_path)) {
        // Told by its content: a disc image renamed .mpg or .ts is one too.
        const QByteArray name = QFile::encodeName(m_path);
        if (dvd_reader_t* reader = DVDOpen(name.constData())) {
            if (ifo_handle_t* vmg = ifoOpen(reader, 0)) {
                m_isDVD = true;
                ifoClose(vmg);
            }
            DVDClose(reader);
        }
    }
}

LMMediaSource::Ptr LMMediaSource::mediaWithPath(const QString& path)
{
    return Ptr(new LMMediaSource(path));
}

bool LMMediaSource::isDRM()
{
    createMedias();
    return m_drm;
}

bool LMMediaSource::isStillPicture()
{
    createMedias();
    return m_stillPicture;
}

QList<LMMedia::Ptr> LMMediaSource::createMedias()
{
    QList<LMMedia::Ptr> medias;
    for (const auto& weak : m_medias) {
        if (auto media = weak.lock()) {
            medias << media;
        }
    }
    if (m_probed && medias.size() == m_medias.size()) {
        return medias;
    }
    m_probed = true;
    m_error.clear();
    m_stillPicture = false;
    medias = m_isDVD ? probeDVD() : probeFile(m_path, QString());
    if (medias.isEmpty() && m_error.isEmpty()) {
        m_error = QStringLiteral("the file cannot be read as audio or video");
    }
    m_medias.clear();
    for (const auto& media : medias) {
        m_medias << media;
    }
    return medias;
}

QList<LMMedia::Ptr> LMMediaSource::probeFile(const QString& url, const QString& aspect)
{
    if (!url.startsWith(QLatin1String("concat:")) && !QFileInfo(url).isFile()) {
        // Something that is there, once links are followed, but no regular
        // file (a named pipe, a device, a folder) is said to be one.
        QString why;
        BoundedFile::isRegularFile(url, &why);
        m_error = why == QLatin1String("no such file")
                      ? QStringLiteral("there is no file at this path")
                      : why;
        qWarning().noquote() << "Lumenta:" << m_error << ":" << url;
        return {};
    }
    // A picture too large to be decoded is told as a picture, and why,
    // before its decoder could read it.
    if (const QString refusal = BoundedImage::wholePictureRefusal(url); !refusal.isEmpty()) {
        m_stillPicture = true;
        m_error = refusal;
        qWarning().noquote() << "Lumenta:" << m_error << ":" << url;
        return {};
    }
    // Taken before a byte is read, so that a change while the file is read
    // tells too.
    const FileStamp stamp =
        url.startsWith(QLatin1String("concat:")) ? FileStamp() : FileStamp::of(url);
    lumenta::FormatInputPtr input = lumenta::openInput(url);
    if (!input) {
        return {};
    }
    m_stillPicture = lumenta::isStillPicture(input.get());
    QList<LMStreamInfo> streams;
    bool any = false;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        LMStreamInfo info = describe(stream);
        if (isEncrypted(stream)) {
            m_drm = true;
        }
        if (info.kind == LMStreamInfo::Kind::Video || info.kind == LMStreamInfo::Kind::Audio) {
            any = true;
        }
        streams << info;
    }
    if (!any) {
        m_error = QStringLiteral("the file holds no audio or video stream");
        qWarning().noquote() << "Lumenta:" << m_error << "in" << url;
        return {};
    }
    // A length guessed from the bit rate (an MP3 without a VBR header, a file
    // cut short) can be far off, and a stream with no times near its end (a
    // recording followed by empty space: FFmpeg reads only its last
    // megabytes for them) is given none: it is measured once from the
    // packets, which end where the empty space begins. An MP3's own header
    // (when it has one) only claims a length: a file cut short keeps the
    // claim.
    const bool estimated = input->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE ||
                           input->duration == AV_NOPTS_VALUE ||
                           qstrcmp(input->iformat->name, "mp3") == 0;
    const PacketScan scan = scanPackets(input.get(), estimated);
    if (scan.encrypted) {
        m_drm = true;
    }
    if (!scan.anyMedia) {
        m_error = QStringLiteral("the file holds no audio or video data");
        qWarning().noquote() << "Lumenta:" << m_error << "in" << url;
        return {};
    }
    const LMMediaTime start = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
    LMMediaTime duration = input->duration == AV_NOPTS_VALUE ? 0 : input->duration;
    if (estimated && scan.end != AV_NOPTS_VALUE) {
        duration = qMax<LMMediaTime>(scan.end - start, 0);
        for (LMStreamInfo& s : streams) {
            if (scan.streamEnds.contains(s.index)) {
                s.duration = qMax<LMMediaTime>(scan.streamEnds.value(s.index) - start, 0);
            }
        }
    }
    if (duration <= 0) {
        for (const LMStreamInfo& s : streams) {
            duration = qMax(duration, s.duration);
        }
    }
    if (const QString refusal = lumenta::TransportClockJoin::refusalOf(url); !refusal.isEmpty()) {
        m_error = refusal;
        qWarning().noquote() << "Lumenta:" << m_error << ":" << url;
        return {};
    }
    // A DVD's title set may start its clock again in each of its programmes;
    // a file of its own may not.
    if (!m_isDVD && lumenta::PacketReach::clockStartsAgain(input.get())) {
        m_error = QStringLiteral(
            "the file's clock starts again part way (recordings joined end to end are not "
            "supported)");
        qWarning().noquote() << "Lumenta:" << m_error << ":" << url;
        return {};
    }
    duration = cutStreamLength(input.get(), start, duration, streams);
    const LMMediaTime claimed = duration;
    duration = framedLength(input.get(), start, duration, streams);
    auto media = std::make_shared<LMMedia>(shared_from_this(), url);
    media->setProbe(streams, duration, start, QString::fromUtf8(input->iformat->name));
    media->setClaimedDuration(claimed);
    media->setProbedStamp(stamp);
    media->setDisplayAspectRatio(aspect);
    return {media};
}

QList<LMMedia::Ptr> LMMediaSource::probeDVD()
{
    const QString root = LMDVD::folderRoot(m_path);
    if (root.isEmpty()) {
        qWarning().noquote() << "Lumenta: DVD images are not decoded, open the DVD folder:"
                             << m_path;
        return {};
    }
    if (const QString problem = LMDVD::folderProblem(m_path); !problem.isEmpty()) {
        m_error = problem;
        qWarning().noquote() << "Lumenta:" << m_error;
        return {};
    }
    const QByteArray name = QFile::encodeName(m_path);
    dvd_reader_t* reader = DVDOpen(name.constData());
    if (!reader) {
        return {};
    }
    QList<LMMedia::Ptr> medias;
    ifo_handle_t* vmg = ifoOpen(reader, 0);
    const int titleSets = vmg ? vmg->vmgi_mat->vmg_nr_of_title_sets : 0;
    const QDir dir(root);
    for (int vts = 1; vts <= titleSets; ++vts) {
        QString aspect = QStringLiteral("4:3");
        if (ifo_handle_t* ifo = ifoOpen(reader, vts)) {
            if (ifo->vtsi_mat && ifo->vtsi_mat->vts_video_attr.display_aspect_ratio == 3) {
                aspect = QStringLiteral("16:9");
            }
            ifoClose(ifo);
        }
        QStringList parts;
        for (int part = 1; part <= 9; ++part) {
            const QString file = dir.filePath(
                QStringLiteral("VTS_%1_%2.VOB").arg(vts, 2, 10, QLatin1Char('0')).arg(part));
            if (!QFile::exists(file)) {
                break;
            }
            parts << file;
        }
        if (parts.isEmpty()) {
            continue;
        }
        const QString url =
            parts.size() == 1 ? parts.first() : QStringLiteral("concat:") + parts.join('|');
        medias << probeFile(url, aspect);
    }
    if (vmg) {
        ifoClose(vmg);
    }
    DVDClose(reader);
    return medias;
}
