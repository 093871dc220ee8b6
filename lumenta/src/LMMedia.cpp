#include "lumenta/LMMedia.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDebug>
#include <QFile>
#include <QHash>
#include <utility>

#include "FFmpeg.h"
#include "FieldSurvey.h"
#include "PacketReach.h"
#include "lumenta/LMFunctions.h"
#include "lumenta/LMMediaSource.h"
#include "platform/BoundedFile.h"

namespace {

// The most one look at a file's packets reads, the seeking included.
constexpr int64_t LookBudget = int64_t(64) << 20;
// How much of a Matroska file's end is read.
constexpr int64_t TailBytes = int64_t(8) << 20;

// Stops FFmpeg's reads once the look has read its budget.
struct LookGuard {
    const AVFormatContext* input = nullptr;
    bool spent() const { return input && input->pb && input->pb->bytes_read > LookBudget; }
};

int stopLooking(void* opaque)
{
    return static_cast<const LookGuard*>(opaque)->spent() ? 1 : 0;
}

bool isMatroska(const AVFormatContext* input)
{
    return qstrncmp(input->iformat->name, "matroska", 8) == 0;
}

// Whether the file is looked at from its end rather than sought by time. A
// Matroska file's seek reads its cues, which a file cut short may have lost;
// an ASF file's seek searches for key packets, which some recorders never
// flag (MPEG-2 in ASF), to the file's end, and then fails. The packets of
// both carry their own times, so the end tells how far the file reaches.
bool looksFromTheEnd(const AVFormatContext* input)
{
    return isMatroska(input) || qstrcmp(input->iformat->name, "asf") == 0;
}

// Where reading the end from `from` on starts: at `from` itself for a
// container that finds its next element wherever it is entered (Matroska
// searches for its next cluster); for one of fixed-size packets (ASF),
// at the start of the packet `from` falls in, counted from the first
// packet, since entered in the middle of one it reads garbage.
int64_t tailStart(AVFormatContext* input, int64_t from)
{
    if (input->packet_size == 0) {
        return from;
    }
    lumenta::PacketPtr packet = lumenta::makePacket();
    int64_t first = -1;
    while (first < 0 && av_read_frame(input, packet.get()) >= 0) {
        first = packet->pos;
        av_packet_unref(packet.get());
    }
    if (first < 0 || from <= first) {
        return qMax<int64_t>(first, 0);
    }
    return first + (from - first) / input->packet_size * input->packet_size;
}

}  // namespace

LMMedia::LMMedia(std::shared_ptr<LMMediaSource> source, QString url)
    : m_source(std::move(source)), m_url(std::move(url))
{
}

static QList<LMStreamInfo> ofKind(const QList<LMStreamInfo>& streams, LMStreamInfo::Kind kind)
{
    QList<LMStreamInfo> result;
    for (const LMStreamInfo& s : streams) {
        if (s.kind == kind) {
            result << s;
        }
    }
    return result;
}

QList<LMStreamInfo> LMMedia::videos() const
{
    return ofKind(m_streams, LMStreamInfo::Kind::Video);
}

QList<LMStreamInfo> LMMedia::audios() const
{
    return ofKind(m_streams, LMStreamInfo::Kind::Audio);
}

QList<LMStreamInfo> LMMedia::subtitles() const
{
    return ofKind(m_streams, LMStreamInfo::Kind::Subtitle);
}

Value LMMedia::value(const QString& key) const
{
    if (key == QLatin1String("source.path")) {
        return m_source ? Value(m_source->path()) : Value();
    }
    if (key == QLatin1String("url")) {
        return m_url;
    }
    if (key == QLatin1String("duration")) {
        return static_cast<qint64>(m_duration);
    }
    if (key == QLatin1String("audios.@count")) {
        return static_cast<int>(audios().size());
    }
    if (key == QLatin1String("title_set.display_aspect_ratio")) {
        return m_displayAspect.isEmpty() ? Value() : Value(m_displayAspect);
    }
    return {};
}

LMStreamInfo::FieldOrder LMMedia::interlacedFieldOrder(int index) const
{
    const LMStreamInfo* stream = nullptr;
    for (const LMStreamInfo& s : m_streams) {
        stream = s.index == index && s.kind == LMStreamInfo::Kind::Video ? &s : stream;
    }
    if (!stream || stream->fieldOrder != LMStreamInfo::FieldOrder::Progressive) {
        return stream ? stream->fieldOrder : LMStreamInfo::FieldOrder::Progressive;
    }
    std::lock_guard lock(m_fieldLook->mutex);
    const auto found = m_fieldLook->orders.constFind(index);
    if (found != m_fieldLook->orders.constEnd()) {
        return *found;
    }
    // A pipe or a device in the file's place is never opened.
    const bool readable =
        m_url.startsWith(QLatin1String("concat:")) || BoundedFile::isRegularFile(m_url);
    const LMStreamInfo::FieldOrder order =
        readable ? lumenta::FieldSurvey::interlacedOrder(m_url, index, m_startTime, m_duration)
                 : LMStreamInfo::FieldOrder::Progressive;
    m_fieldLook->orders.insert(index, order);
    return order;
}

LMMedia::Reach LMMedia::reachesTime(LMMediaTime time) const
{
    // A pipe or a device in the file's place is never opened.
    if (!m_url.startsWith(QLatin1String("concat:")) && !BoundedFile::isRegularFile(m_url)) {
        qWarning().noquote() << "Lumenta: the packets of" << m_url << "cannot be read";
        return Reach::EndsBefore;
    }
    LookGuard guard;
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return Reach::Unknown;
    }
    context->interrupt_callback = {stopLooking, &guard};
    if (lumenta::openJoinedInput(&context, m_url) < 0) {
        // avformat_open_input frees the context when it fails.
        qWarning().noquote() << "Lumenta: the packets of" << m_url << "cannot be read";
        return Reach::EndsBefore;
    }
    lumenta::FormatInputPtr input(context);
    guard.input = context;
    // Streams that show up only in the packets are needed to seek by time.
    if ((context->ctx_flags & AVFMTCTX_NOHEADER) &&
        avformat_find_stream_info(context, nullptr) < 0 && guard.spent()) {
        return Reach::Unknown;
    }
    const LMMediaTime until = m_startTime + time;
    if (looksFromTheEnd(context)) {
        const int64_t size = avio_size(context->pb);
        if (size > TailBytes) {
            av_seek_frame(context, -1, tailStart(context, size - TailBytes), AVSEEK_FLAG_BYTE);
        }
    } else {
        const LMMediaTime from = qMax<LMMediaTime>(until - lm_default_time_base(), m_startTime);
        avformat_seek_file(context, -1, INT64_MIN, from, from, 0);
    }
    // Only a file that ends inside a packet must reach the time with every
    // stream (see PacketReach).
    using lumenta::PacketReach;
    const lumenta::ReachRule rule =
        PacketReach::ruleFor(context, PacketReach::endsInsideAPacket(context));
    const lumenta::PacketRun run = PacketReach::readPackets(context, until, rule);
    if (run.reached) {
        return Reach::Reaches;
    }
    // Packets without times tell nothing; no packets at all tell that the
    // file holds nothing there, except at a file's end (which may hold
    // attachments, tags or an index only).
    if (guard.spent() ||
        (run.end == AV_NOPTS_VALUE && (run.packets > 0 || looksFromTheEnd(context)))) {
        return Reach::Unknown;
    }
    // The end of what fell short: the packets, or the stream that ends first.
    LMMediaTime end = run.end;
    if (rule.eachStream && end != AV_NOPTS_VALUE) {
        end = run.streamEnds.value(PacketReach::shortestStream(run));
    }
    if (end == AV_NOPTS_VALUE || end >= until) {
        // Nothing at all, or no packets of one of its streams.
        qWarning().noquote() << "Lumenta: not every stream of" << m_url << "has packets near"
                             << lm_ff_time_to_double(time) << "s";
    } else {
        qWarning().noquote() << "Lumenta: the packets of" << m_url << "end at"
                             << lm_ff_time_to_double(end - m_startTime) << "s, before"
                             << lm_ff_time_to_double(time) << "s";
    }
    return Reach::EndsBefore;
}

bool LMMedia::changedSinceProbe() const
{
    if (m_url.startsWith(QLatin1String("concat:")) || !m_probedStamp.isValid()) {
        return false;
    }
    return FileStamp::of(m_url) != m_probedStamp;
}

void LMMedia::setProbe(QList<LMStreamInfo> streams, LMMediaTime duration, LMMediaTime startTime,
                       QString formatName)
{
    m_streams = std::move(streams);
    m_duration = duration;
    m_startTime = startTime;
    m_formatName = std::move(formatName);
}

namespace {

// The least hole an empty stretch is: far more than any demuxer searches
// through for its next packet.
constexpr int64_t LeastHole = int64_t(1) << 20;

// The first hole of LeastHole or more in the file at `path` with data after
// it: where it starts and how long it is.
std::optional<std::pair<qint64, qint64>> holeBeforeData(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::pair<qint64, qint64>> found;
    for (off_t at = 0; !found;) {
        const off_t hole = ::lseek(fd, at, SEEK_HOLE);
        const off_t data = hole < 0 ? -1 : ::lseek(fd, hole, SEEK_DATA);
        if (data < 0) {
            break;  // no hole, or one to the file's end
        }
        if (data - hole >= LeastHole) {
            found = std::pair<qint64, qint64>(hole, data - hole);
        }
        at = data;
    }
    ::close(fd);
    return found;
}

}  // namespace

std::optional<LMMedia::EmptyStretch> LMMedia::emptyStretch() const
{
    if (m_url.startsWith(QLatin1String("concat:")) || !BoundedFile::isRegularFile(m_url)) {
        return std::nullopt;
    }
    const auto hole = holeBeforeData(m_url);
    if (!hole) {
        return std::nullopt;
    }
    EmptyStretch stretch{hole->first, hole->second, std::nullopt};
    // The packets of the last mebibytes before it, the reading stopped
    // inside it (within its least length): a demuxer that searches on
    // through empty data would read it all, and the packets after it.
    struct Bound {
        const AVFormatContext* input = nullptr;
        int64_t end = 0;
    } bound{nullptr, hole->first + LeastHole};
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return stretch;
    }
    context->interrupt_callback = {
        [](void* opaque) {
            const auto* b = static_cast<const Bound*>(opaque);
            return b->input && b->input->pb && b->input->pb->pos > b->end ? 1 : 0;
        },
        &bound};
    if (lumenta::openJoinedInput(&context, m_url) < 0) {
        return stretch;  // the context is freed by the failed opening
    }
    lumenta::FormatInputPtr input(context);
    bound.input = context;
    // The streams' start as a probe finds it, from the first packets: this
    // look needs no probe of the whole file (which may read through the
    // stretch) before it.
    if (avformat_find_stream_info(context, nullptr) < 0 &&
        (context->ctx_flags & AVFMTCTX_NOHEADER)) {
        return stretch;
    }
    const LMMediaTime start =
        context->start_time != AV_NOPTS_VALUE ? context->start_time : m_startTime;
    constexpr int64_t kBefore = int64_t(8) << 20;
    av_seek_frame(context, -1, qMax<int64_t>(hole->first - kBefore, 0), AVSEEK_FLAG_BYTE);
    // Only packets whose data lies before the stretch count: an index (an
    // MP4's) may place later ones in it, where their data is zeros.
    lumenta::PacketPtr packet = lumenta::makePacket();
    while (av_read_frame(context, packet.get()) >= 0) {
        const AVStream* stream = context->streams[packet->stream_index];
        const AVMediaType type = stream->codecpar->codec_type;
        const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && at != AV_NOPTS_VALUE &&
            packet->pos < hole->first) {
            const LMMediaTime end = av_rescale_q(at + qMax<int64_t>(packet->duration, 0),
                                                 stream->time_base, AVRational{1, AV_TIME_BASE}) -
                                    start;
            stretch.after = stretch.after ? qMax(*stretch.after, end) : end;
        }
        av_packet_unref(packet.get());
    }
    return stretch;
}
