#include "TransportClockJoin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "FFmpeg.h"
#include "FileRecords.h"
#include "KeptByFile.h"
#include "VideoFrameReader.h"

namespace lumenta {

namespace {

constexpr int kPacketBytes = 188;
constexpr int64_t kClockModulo = int64_t(1) << 33;  // of the 90 kHz times
constexpr AVRational kClock{1, 90000};
// Longer than any pause of a recording's own (see the header): a second.
constexpr int64_t kOwnPause = 90000;

FileRecords joinRecords()
{
    return FileRecords(QStringLiteral("clock-joins"), "clock-join 1",
                       TransportClockJoin::recordCapacity());
}

int64_t readAt(int fd, uint8_t* buffer, int64_t size, int64_t position)
{
    ssize_t got = 0;
    do {
        got = ::pread(fd, buffer, static_cast<size_t>(size), position);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Where the transport packets of the file begin and how far apart they
// are: plain (188 bytes), with a time code before each (192) or error
// correction after (204); nothing when the file does not start with a run
// of them.
struct Grid {
    int64_t firstSync = 0;
    int stride = kPacketBytes;
};

std::optional<Grid> gridOf(int fd)
{
    constexpr int kRun = 8;
    uint8_t head[204 * (kRun + 1)] = {};
    const int64_t got = readAt(fd, head, sizeof(head), 0);
    for (const int stride : {188, 192, 204}) {
        for (int first = 0; first < stride && first + stride * (kRun - 1) < got; ++first) {
            bool run = true;
            for (int k = 0; k < kRun && run; ++k) {
                run = head[first + k * stride] == 0x47;
            }
            if (run) {
                return Grid{first, stride};
            }
        }
    }
    return std::nullopt;
}

// A 90 kHz time of a PES header (five bytes, with its prefix and markers).
int64_t timeAt(const uint8_t* b)
{
    return (int64_t(b[0] >> 1) & 7) << 30 | int64_t(b[1]) << 22 | int64_t(b[2] >> 1) << 15 |
           int64_t(b[3]) << 7 | int64_t(b[4] >> 1);
}

void setTimeAt(uint8_t* b, int64_t t)
{
    b[0] = static_cast<uint8_t>((b[0] & 0xf1) | ((t >> 29) & 0x0e));
    b[1] = static_cast<uint8_t>(t >> 22);
    b[2] = static_cast<uint8_t>(((t >> 14) & 0xfe) | (b[2] & 1));
    b[3] = static_cast<uint8_t>(t >> 7);
    b[4] = static_cast<uint8_t>(((t << 1) & 0xfe) | (b[4] & 1));
}

// The 90 kHz base of a programme clock reference (six bytes).
int64_t clockAt(const uint8_t* b)
{
    return int64_t(b[0]) << 25 | int64_t(b[1]) << 17 | int64_t(b[2]) << 9 | int64_t(b[3]) << 1 |
           int64_t(b[4] >> 7);
}

void setClockAt(uint8_t* b, int64_t t)
{
    b[0] = static_cast<uint8_t>(t >> 25);
    b[1] = static_cast<uint8_t>(t >> 17);
    b[2] = static_cast<uint8_t>(t >> 9);
    b[3] = static_cast<uint8_t>(t >> 1);
    b[4] = static_cast<uint8_t>(((t & 1) << 7) | (b[4] & 0x7f));
}

int64_t movedBack(int64_t t, int64_t shift)
{
    return ((t - shift) % kClockModulo + kClockModulo) % kClockModulo;
}

// Whether a PES packet of `streamId` has the optional header that holds
// its times.
bool hasTimes(uint8_t streamId)
{
    switch (streamId) {
        case 0xbc:  // programme stream map
        case 0xbe:  // padding
        case 0xbf:  // private stream 2
        case 0xf0:  // ECM
        case 0xf1:  // EMM
        case 0xf2:  // DSM-CC
        case 0xf8:  // ITU-T H.222.1 type E
        case 0xff:  // programme stream directory
            return false;
        default:
            return true;
    }
}

// The header of the PES packet that starts in the transport packet
// `packet` (188 bytes from its sync byte) with its times whole in it; null
// when none does.
uint8_t* timesHeaderOf(uint8_t* packet)
{
    const bool unitStart = packet[1] & 0x40;
    const int control = (packet[3] >> 4) & 3;
    const int payload = (control & 2) ? 5 + packet[4] : 4;
    uint8_t* p = packet + payload;
    if (!(control & 1) || !unitStart || payload + 19 > kPacketBytes || p[0] != 0 || p[1] != 0 ||
        p[2] != 1 || !hasTimes(p[3]) || (p[6] & 0xc0) != 0x80) {
        return nullptr;
    }
    return p;
}

// The decoding time (the presentation time where it has none) of the PES
// header `header`; nothing when it holds neither.
std::optional<int64_t> decodingTimeOf(const uint8_t* header)
{
    const int times = header[7] >> 6;
    if (times == 3) {
        return timeAt(header + 14);
    }
    if (times == 2) {
        return timeAt(header + 9);
    }
    return std::nullopt;
}

int pidOf(const uint8_t* packet)
{
    return (packet[1] & 0x1f) << 8 | packet[2];
}

// A pause of one stream: from where its packets ended to where the next
// one starts (90 kHz), and that packet's place in the file (-1: not known).
struct Pause {
    int64_t from = 0;
    int64_t to = 0;
    int64_t position = 0;
};

// What reading one stream's packets found.
struct Track {
    int pid = 0;
    int64_t first = AV_NOPTS_VALUE;  // 90 kHz
    int64_t end = AV_NOPTS_VALUE;
    QList<Pause> pauses;
};

// A jump of the clock: every stream paused over it at once.
struct Jump {
    Pause over;                         // the while, as one of the streams paused
    int64_t shift = 0;                  // 90 kHz
    QHash<int, int64_t> positions;      // by PID, of the streams that paused
    int64_t firstPosition = INT64_MAX;  // the first of them
};

bool overlap(const Pause& a, const Pause& b)
{
    return a.from < b.to && b.from < a.to;
}

// The pause of `track` over the same while as `pause`, if any.
const Pause* pauseOver(const Track& track, const Pause& pause)
{
    for (const Pause& own : track.pauses) {
        if (overlap(own, pause)) {
            return &own;
        }
    }
    return nullptr;
}

// The jump over `pause` of one of the tracks, when every track that goes
// on both sides of it paused too; by as much as the least each of those
// pauses has left once `given` (what each gave the jumps found before) is
// taken from it.
std::optional<Jump> jumpOver(const QList<Track>& tracks, const Pause& pause,
                             const QHash<const Pause*, int64_t>& given)
{
    Jump jump;
    jump.over = pause;
    jump.shift = pause.to - pause.from;
    for (const Track& track : tracks) {
        const bool goesOn = track.first < pause.from && track.end > pause.to;
        const Pause* own = goesOn ? pauseOver(track, pause) : nullptr;
        if (goesOn && !own) {
            return std::nullopt;
        }
        if (own) {
            jump.shift = std::min(jump.shift, own->to - own->from - given.value(own));
        }
        if (own && own->position >= 0) {
            jump.positions.insert(track.pid, own->position);
            jump.firstPosition = std::min(jump.firstPosition, own->position);
        }
    }
    // Where no stream tells its place in the file, the jump cannot be found
    // in it.
    if (jump.positions.isEmpty() || jump.shift <= 0) {
        return std::nullopt;
    }
    return jump;
}

// The jumps of the clock the tracks' pauses tell, in the order of the file.
// The shortest pauses are taken first: a stream whose packets lie farther
// apart than the jumps (sound of several frames to a PES packet) pauses
// once over several of them, which the other streams' pauses tell apart;
// its one pause then goes to each of those jumps, as far as it lasts.
QList<Jump> jumpsOf(const QList<Track>& tracks)
{
    QList<const Pause*> pauses;
    for (const Track& track : tracks) {
        for (const Pause& pause : track.pauses) {
            pauses << &pause;
        }
    }
    std::stable_sort(pauses.begin(), pauses.end(), [](const Pause* a, const Pause* b) {
        return a->to - a->from < b->to - b->from;
    });
    QList<Jump> jumps;
    QHash<const Pause*, int64_t> given;
    for (const Pause* pause : pauses) {
        const bool known = std::any_of(jumps.cbegin(), jumps.cend(), [&](const Jump& jump) {
            return overlap(jump.over, *pause);
        });
        const std::optional<Jump> jump = known ? std::nullopt : jumpOver(tracks, *pause, given);
        if (!jump) {
            continue;
        }
        for (const Track& track : tracks) {
            if (const Pause* own = pauseOver(track, jump->over)) {
                given[own] += jump->shift;
            }
        }
        jumps << *jump;
    }
    // Jumps that a stream's one pause spans start at the same place in the
    // file: in the order of their times.
    std::sort(jumps.begin(), jumps.end(), [](const Jump& a, const Jump& b) {
        return std::pair(a.firstPosition, a.over.from) < std::pair(b.firstPosition, b.over.from);
    });
    return jumps;
}

// What reading the audio and video streams of a file found.
struct Reading {
    QList<Track> tracks;
    bool backwards = false;  // one of them goes back by more than a second
    // Read to the file's end, to where it goes back, or to a damaged stretch
    // the demuxer cannot find its packets past: all an unchanged file holds
    // for it. Not where reading the file failed (a read that may succeed
    // another time).
    bool whole = false;
    int64_t offGrid = -1;  // the first of their packets off the file's grid
};

// Whether the packet the demuxer names by `position` (its sync byte, or the
// time code before it) lies on `grid`.
bool onGrid(const Grid& grid, int64_t position)
{
    const int64_t offset = ((position - grid.firstSync) % grid.stride + grid.stride) % grid.stride;
    constexpr int kTimeCodeBytes = 4;
    return offset == 0 ||
           (grid.stride == kPacketBytes + kTimeCodeBytes && offset == grid.stride - kTimeCodeBytes);
}

// The audio and video streams of `input`, whose packets lie on `grid`, read
// to its end (the others are discarded), or to where one of them goes back.
Reading readTracks(AVFormatContext* input, const Grid& grid)
{
    QHash<int, Track> tracks;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* stream = input->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO ||
            (type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))) {
            tracks.insert(static_cast<int>(i),
                          Track{stream->id, AV_NOPTS_VALUE, AV_NOPTS_VALUE, {}});
        } else {
            stream->discard = AVDISCARD_ALL;
        }
    }
    PacketPtr packet = makePacket();
    bool backwards = false;
    int64_t offGrid = -1;
    while (!backwards && av_read_frame(input, packet.get()) >= 0) {
        const auto track = tracks.find(packet->stream_index);
        const AVStream* stream = input->streams[packet->stream_index];
        const int64_t at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (track != tracks.end() && at != AV_NOPTS_VALUE) {
            const int64_t start = av_rescale_q(at, stream->time_base, kClock);
            const int64_t end =
                start + av_rescale_q(qMax<int64_t>(packet->duration, 0), stream->time_base, kClock);
            if (packet->pos >= 0 && offGrid < 0 && !onGrid(grid, packet->pos)) {
                offGrid = packet->pos;
            }
            if (track->end == AV_NOPTS_VALUE) {
                track->first = start;
            } else if (start > track->end + kOwnPause) {
                track->pauses << Pause{track->end, start, packet->pos};
            }
            backwards = track->end != AV_NOPTS_VALUE && start < track->end - kOwnPause;
            track->end = track->end == AV_NOPTS_VALUE ? end : qMax(track->end, end);
        }
        av_packet_unref(packet.get());
    }
    VideoFrameReader::countBytesRead(input->pb ? input->pb->bytes_read : 0);
    const bool failed = input->pb && input->pb->error < 0;
    return Reading{tracks.values(), backwards, backwards || !failed, offGrid};
}

// The steps of a record's line from its word `from` on (pairs of a packet
// and a shift); nothing when they are none or out of range.
std::optional<QList<std::pair<int64_t, int64_t>>> recordedSteps(const QList<QByteArray>& words,
                                                                qsizetype from)
{
    if (words.size() <= from || (words.size() - from) % 2 != 0) {
        return std::nullopt;
    }
    QList<std::pair<int64_t, int64_t>> steps;
    for (qsizetype i = from; i < words.size(); i += 2) {
        bool packetRead = false;
        bool shiftRead = false;
        const int64_t packet = words[i].toLongLong(&packetRead);
        const int64_t shift = words[i + 1].toLongLong(&shiftRead);
        if (!packetRead || !shiftRead || packet < 0 || shift <= 0) {
            return std::nullopt;
        }
        steps.append({packet, shift});
    }
    return steps;
}

QString timeOf(const timespec& time)
{
    return QStringLiteral("%1.%2").arg(time.tv_sec).arg(time.tv_nsec, 9, 10, QLatin1Char('0'));
}

// What the join of the regular file at `url` is kept under for the process:
// its size, modification time and path, which a save's hard link and a
// remount keep; and its status now (device, inode, change time), which they
// move, as every write does. Nothing for anything else.
std::optional<std::pair<QString, QString>> keyOf(const QString& url)
{
    struct stat status {};
    if (::stat(QFile::encodeName(url).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return std::pair(
        QStringLiteral("%1:%2:%3").arg(status.st_size).arg(timeOf(status.st_mtim), url),
        QStringLiteral("%1:%2:%3")
            .arg(status.st_dev)
            .arg(status.st_ino)
            .arg(timeOf(status.st_ctim)));
}

// What a record of the file at `url` is kept for, as it is now.
QString identityAt(const QString& url)
{
    const int fd = ::open(QFile::encodeName(url).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const QString identity = FileRecords::identityOf(fd);
    ::close(fd);
    return identity;
}

// How far the times of the stream `pid` move on at the transport packet `n`
// of `grid` (90 kHz), from the last PES packet of the stream before it:
// nothing when the packet is another stream's; -1 when it starts no PES
// packet of the stream with its times, is off the grid, or no packet of the
// stream is found before it.
std::optional<int64_t> movedOnAt(int fd, const Grid& grid, int pid, int64_t n)
{
    uint8_t packet[kPacketBytes];
    if (readAt(fd, packet, kPacketBytes, grid.firstSync + n * grid.stride) != kPacketBytes ||
        packet[0] != 0x47) {
        return -1;
    }
    if (pidOf(packet) != pid) {
        return std::nullopt;
    }
    const uint8_t* header = timesHeaderOf(packet);
    const std::optional<int64_t> at = header ? decodingTimeOf(header) : std::nullopt;
    if (!at) {
        return -1;
    }
    // Back packet by packet, in pieces growing from a few packets, as far as
    // a stream's packets are ever apart in a recording.
    constexpr int64_t kLargestPiece = 256;
    constexpr int64_t kFarthest = int64_t(1) << 16;
    std::vector<uint8_t> piece(static_cast<size_t>(kLargestPiece * grid.stride));
    for (int64_t last = n - 1, count = 8; last >= 0 && last >= n - kFarthest;
         last -= count, count = std::min(count * 2, kLargestPiece)) {
        const int64_t first = std::max<int64_t>(0, last - count + 1);
        const int64_t bytes = (last - first) * grid.stride + kPacketBytes;
        if (readAt(fd, piece.data(), bytes, grid.firstSync + first * grid.stride) != bytes) {
            return -1;
        }
        for (int64_t k = last; k >= first; --k) {
            uint8_t* before = piece.data() + (k - first) * grid.stride;
            if (before[0] != 0x47) {
                return -1;
            }
            const uint8_t* own = pidOf(before) == pid ? timesHeaderOf(before) : nullptr;
            if (const std::optional<int64_t> time = own ? decodingTimeOf(own) : std::nullopt) {
                return movedBack(*at, *time);
            }
        }
    }
    return -1;
}

}  // namespace

std::shared_ptr<const TransportClockJoin> TransportClockJoin::of(const QString& url)
{
    const std::shared_ptr<const TransportClockJoin> join = kept(url);
    return join && join->m_refusal.isEmpty() ? join : nullptr;
}

QString TransportClockJoin::refusalOf(const QString& url)
{
    const std::shared_ptr<const TransportClockJoin> join = kept(url);
    return join ? join->m_refusal : QString();
}

std::shared_ptr<const TransportClockJoin> TransportClockJoin::kept(const QString& url)
{
    static KeptByFile<Kept> keptJoins(capacity());
    const std::optional<std::pair<QString, QString>> key = keyOf(url);
    if (!key) {
        return nullptr;
    }
    const std::shared_ptr<const Kept> kept =
        keptJoins.renewed(key->first, [&](const std::shared_ptr<const Kept>& before) {
            return before && before->status == key->second
                       ? before
                       : renewed(url, before.get(), key->second);
        });
    return kept ? kept->join : nullptr;
}

std::shared_ptr<const TransportClockJoin::Kept> TransportClockJoin::renewed(const QString& url,
                                                                            const Kept* before,
                                                                            const QString& status)
{
    const int fd = ::open(QFile::encodeName(url).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    auto kept = std::make_shared<Kept>();
    kept->status = status;
    if (before && !before->identity.isEmpty() && FileRecords::identityOf(fd) == before->identity &&
        (!before->join || before->join->fits(fd))) {
        kept->join = before->join;
        kept->identity = before->identity;
    } else {
        kept->join = find(url, fd, &kept->identity);
    }
    ::close(fd);
    return kept;
}

std::shared_ptr<const TransportClockJoin> TransportClockJoin::find(const QString& url, int fd,
                                                                   QString* identity)
{
    identity->clear();
    const std::optional<Grid> grid = gridOf(fd);
    if (!grid) {
        return nullptr;
    }
    const QString now = FileRecords::identityOf(fd);
    const FileRecords records = joinRecords();
    if (const std::optional<QByteArray> record = records.recalled(url, now)) {
        std::shared_ptr<TransportClockJoin> join;
        if (readRecord(*record, &join) && !join) {
            *identity = now;
            return nullptr;
        }
        if (join) {
            join->m_firstSync = grid->firstSync;
            join->m_stride = grid->stride;
        }
        if (join && join->fits(fd)) {
            qInfo().noquote() << "Lumenta: the clock of" << url
                              << "jumps forward; joined across as recorded";
            *identity = now;
            return join;
        }
        qInfo().noquote() << "Lumenta: the record of the clock of" << url
                          << "does not fit the file; it is read again";
    }
    const Scan found = scan(url, grid->firstSync, grid->stride);
    // A file that changed while it was read may not be as found.
    if (found.settled && identityAt(url) == now) {
        records.record(url, now, recordOf(found.join.get()));
        *identity = now;
    }
    return found.join;
}

TransportClockJoin::Scan TransportClockJoin::scan(const QString& url, int64_t firstSync, int stride)
{
    // Read through FFmpeg's own file reading: the times as they are.
    AVFormatContext* context = nullptr;
    const QByteArray name = url.toUtf8();
    if (avformat_open_input(&context, name.constData(), nullptr, nullptr) < 0) {
        return {};
    }
    FormatInputPtr input(context);
    if (qstrcmp(input->iformat->name, "mpegts") != 0 ||
        avformat_find_stream_info(context, nullptr) < 0) {
        return {};
    }
    const Reading reading = readTracks(context, Grid{firstSync, stride});
    if (reading.backwards) {
        return {nullptr, reading.whole};  // the clock starts again: not a jump forward
    }
    const QList<Jump> jumps = jumpsOf(reading.tracks);
    if (jumps.isEmpty()) {
        return {nullptr, reading.whole};
    }
    auto join = std::make_shared<TransportClockJoin>();
    // Where the packets leave the grid, the times after it cannot be found
    // in place: joined only in part, the streams would run out of step.
    if (reading.offGrid >= 0) {
        join->m_refusal = QStringLiteral(
                              "the file's clock jumps forward, and its transport packets are "
                              "damaged before byte %1 (they leave their grid): it cannot be "
                              "joined across in step")
                              .arg(reading.offGrid);
        qWarning().noquote() << "Lumenta: the clock of" << url
                             << "is not joined:" << join->m_refusal;
        return {join, false};
    }
    join->m_firstSync = firstSync;
    join->m_stride = stride;
    // A place in the file as the number of the packet it falls in, whether
    // the demuxer names a packet by its sync byte or its time code before it.
    const auto packetAt = [&](int64_t position) {
        return (position - firstSync + stride / 2) / stride;
    };
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        join->m_streamSteps.insert(input->streams[i]->id, {});
    }
    int64_t shift = 0;
    for (const Jump& jump : jumps) {
        shift += jump.shift;
        for (auto it = join->m_streamSteps.begin(); it != join->m_streamSteps.end(); ++it) {
            const int64_t position = jump.positions.value(it.key(), jump.firstPosition);
            it->append(Step{packetAt(position), shift});
        }
        join->m_otherSteps.append(Step{packetAt(jump.firstPosition), shift});
        qInfo().noquote() << "Lumenta: the clock of" << url << "jumps forward by"
                          << jump.shift / 90000.0 << "s at byte" << jump.firstPosition
                          << "; joined across";
    }
    return {join, reading.whole};
}

QByteArray TransportClockJoin::recordOf(const TransportClockJoin* join)
{
    if (!join) {
        return "none\n";
    }
    const auto line = [](QByteArray words, const QList<Step>& steps) {
        for (const Step& step : steps) {
            words += ' ' + QByteArray::number(step.packet) + ' ' + QByteArray::number(step.shift);
        }
        return words + '\n';
    };
    QList<int> pids = join->m_streamSteps.keys();
    std::sort(pids.begin(), pids.end());
    QByteArray record;
    for (const int pid : pids) {
        record += line("stream " + QByteArray::number(pid), join->m_streamSteps.value(pid));
    }
    return record + line("other", join->m_otherSteps);
}

bool TransportClockJoin::readRecord(const QByteArray& record,
                                    std::shared_ptr<TransportClockJoin>* join)
{
    join->reset();
    if (record == "none\n") {
        return true;
    }
    constexpr int kLastPid = 0x1fff;
    auto read = std::make_shared<TransportClockJoin>();
    bool other = false;
    QList<QByteArray> lines = record.split('\n');
    if (lines.takeLast() != QByteArray()) {
        return false;  // cut short
    }
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        bool pidRead = false;
        const int pid = words.size() > 1 ? words[1].toInt(&pidRead) : -1;
        const bool stream = words[0] == "stream" && pidRead && pid >= 0 && pid <= kLastPid &&
                            !read->m_streamSteps.contains(pid);
        const auto steps = recordedSteps(words, stream ? 2 : 1);
        if (!steps || (!stream && (words[0] != "other" || other))) {
            return false;
        }
        QList<Step>& kept = stream ? read->m_streamSteps[pid] : read->m_otherSteps;
        for (const auto& [packet, shift] : *steps) {
            kept.append(Step{packet, shift});
        }
        other = other || !stream;
    }
    if (!other) {
        return false;
    }
    *join = read;
    return true;
}

int64_t TransportClockJoin::shiftOf(int pid, int64_t packet) const
{
    const auto own = m_streamSteps.constFind(pid);
    const QList<Step>& steps = own != m_streamSteps.cend() ? *own : m_otherSteps;
    int64_t shift = 0;
    for (const Step& step : steps) {
        shift = step.packet <= packet ? step.shift : shift;
    }
    return shift;
}

void TransportClockJoin::joinPacket(uint8_t* packet, int64_t shift) const
{
    // The programme clock: after the adaptation field's flags.
    if (((packet[3] >> 4) & 2) && packet[4] >= 7 && (packet[5] & 0x10)) {
        setClockAt(packet + 6, movedBack(clockAt(packet + 6), shift));
    }
    // A PES packet's times, where its header starts in this packet and
    // holds them whole; only the streams the demuxer found carry them.
    uint8_t* header = timesHeaderOf(packet);
    if (!header || !m_streamSteps.contains(pidOf(packet))) {
        return;
    }
    const int times = header[7] >> 6;
    if (times & 2) {
        setTimeAt(header + 9, movedBack(timeAt(header + 9), shift));
    }
    if (times == 3) {
        setTimeAt(header + 14, movedBack(timeAt(header + 14), shift));
    }
}

bool TransportClockJoin::fits(int fd) const
{
    // Each jump as found: the same shift for every stream, the other PIDs
    // moved from the first of the streams' places.
    const Grid grid{m_firstSync, m_stride};
    for (qsizetype k = 0; k < m_otherSteps.size(); ++k) {
        const Step& other = m_otherSteps[k];
        const int64_t shift = other.shift - (k > 0 ? m_otherSteps[k - 1].shift : 0);
        int64_t firstPacket = INT64_MAX;
        // How far past the shift the closest of the streams moves on.
        int64_t closest = INT64_MAX;
        for (auto it = m_streamSteps.cbegin(); it != m_streamSteps.cend(); ++it) {
            if (it->size() != m_otherSteps.size() || (*it)[k].shift != other.shift) {
                return false;
            }
            firstPacket = std::min(firstPacket, (*it)[k].packet);
            const std::optional<int64_t> movedOn = movedOnAt(fd, grid, it.key(), (*it)[k].packet);
            if (movedOn && *movedOn < shift) {
                return false;  // no packet of its own, or not moved on by the shift
            }
            closest = movedOn ? std::min(closest, *movedOn - shift) : closest;
        }
        // The shift is the shortest of the streams' pauses, each ending a
        // frame or a PES packet after its last packet's time.
        if (shift <= 0 || other.packet != firstPacket || closest >= kOwnPause) {
            return false;
        }
    }
    return true;
}

int64_t TransportClockJoin::read(int fd, int64_t position, uint8_t* buffer, int size) const
{
    const int64_t got = readAt(fd, buffer, size, position);
    if (got <= 0) {
        return got;
    }
    // Every packet the bytes read touch, joined: whole in the bytes, or read
    // whole on its own where it reaches outside them.
    const int64_t end = position + got;
    for (int64_t n = position > m_firstSync ? (position - m_firstSync) / m_stride : 0;; ++n) {
        const int64_t at = m_firstSync + n * m_stride;
        if (at >= end) {
            break;
        }
        if (at + kPacketBytes <= position) {
            continue;
        }
        uint8_t own[kPacketBytes];
        const bool inside = at >= position && at + kPacketBytes <= end;
        uint8_t* packet = inside ? buffer + (at - position) : own;
        if (!inside && readAt(fd, own, kPacketBytes, at) != kPacketBytes) {
            continue;
        }
        const int64_t shift = packet[0] == 0x47 ? shiftOf(pidOf(packet), n) : 0;
        if (shift == 0) {
            continue;
        }
        joinPacket(packet, shift);
        if (!inside) {
            const int64_t from = std::max(at, position);
            const int64_t to = std::min(at + kPacketBytes, end);
            std::memcpy(buffer + (from - position), own + (from - at),
                        static_cast<size_t>(to - from));
        }
    }
    return got;
}

}  // namespace lumenta
