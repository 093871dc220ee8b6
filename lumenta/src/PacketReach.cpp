#include "PacketReach.h"

#include <limits>

namespace lumenta {

namespace {

bool isPicture(const AVStream* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

bool isSound(const AVStream* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

// Whether the run read a stream of each kind the rule asks for.
bool readEveryKind(const AVFormatContext* input, const PacketRun& run, const ReachRule& rule)
{
    bool video = false;
    bool audio = false;
    for (auto it = run.streamEnds.cbegin(); it != run.streamEnds.cend(); ++it) {
        video = video || isPicture(input->streams[it.key()]);
        audio = audio || isSound(input->streams[it.key()]);
    }
    return (video || !rule.video) && (audio || !rule.audio);
}

bool reaches(const AVFormatContext* input, const PacketRun& run, const ReachRule& rule,
             LMMediaTime until)
{
    if (!rule.eachStream) {
        return run.end != AV_NOPTS_VALUE && run.end >= until;
    }
    const int shortest = PacketReach::shortestStream(run);
    return readEveryKind(input, run, rule) && shortest >= 0 &&
           run.streamEnds.value(shortest) >= until;
}

}  // namespace

ReachRule PacketReach::ruleFor(const AVFormatContext* input, bool eachStream)
{
    ReachRule rule;
    rule.eachStream = eachStream;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        rule.video = rule.video || isPicture(input->streams[i]);
        rule.audio = rule.audio || isSound(input->streams[i]);
    }
    return rule;
}

bool PacketReach::endsInsideAPacket(AVFormatContext* input)
{
    const int64_t size = input->pb ? avio_size(input->pb) : -1;
    if (size <= 0) {
        return false;
    }
    if (qstrcmp(input->iformat->name, "mpegts") == 0) {
        return size % 188 != 0 && size % 192 != 0 && size % 204 != 0;
    }
    return qstrcmp(input->iformat->name, "mpeg") == 0 && size % 2048 != 0;
}

PacketRun PacketReach::readPackets(AVFormatContext* input, LMMediaTime until, const ReachRule& rule)
{
    PacketRun run;
    PacketPtr packet = makePacket();
    while (!run.reached && av_read_frame(input, packet.get()) >= 0) {
        const AVStream* stream = input->streams[packet->stream_index];
        const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool media = isPicture(stream) || isSound(stream);
        run.packets += media ? 1 : 0;
        if (media && at != AV_NOPTS_VALUE) {
            const LMMediaTime end = av_rescale_q(at + qMax<int64_t>(packet->duration, 0),
                                                 stream->time_base, AVRational{1, AV_TIME_BASE});
            run.end = run.end == AV_NOPTS_VALUE ? end : qMax(run.end, end);
            const auto known = run.streamEnds.constFind(stream->index);
            run.streamEnds[stream->index] =
                known == run.streamEnds.cend() ? end : qMax(*known, end);
            run.reached = reaches(input, run, rule, until);
        }
        av_packet_unref(packet.get());
    }
    return run;
}

int PacketReach::shortestStream(const PacketRun& run)
{
    int shortest = -1;
    for (auto it = run.streamEnds.cbegin(); it != run.streamEnds.cend(); ++it) {
        if (shortest < 0 || it.value() < run.streamEnds.value(shortest)) {
            shortest = it.key();
        }
    }
    return shortest;
}

std::optional<LMMediaTime> PacketReach::everyStreamEnd(AVFormatContext* input,
                                                       LMMediaTime claimedEnd)
{
    const ReachRule rule = ruleFor(input, true);
    // A second before the claim is mostly enough; a stream that stopped
    // well before the others is looked for further back.
    for (const LMMediaTime back : {1, 4, 16}) {
        const LMMediaTime from = claimedEnd - back * LMMediaTime(AV_TIME_BASE);
        if (avformat_seek_file(input, -1, INT64_MIN, from, from, 0) < 0) {
            return std::nullopt;
        }
        const PacketRun run = readPackets(input, std::numeric_limits<LMMediaTime>::max(), rule);
        if (!run.streamEnds.isEmpty() && readEveryKind(input, run, rule)) {
            return run.streamEnds.value(shortestStream(run));
        }
    }
    return std::nullopt;
}

std::optional<LMMediaTime> PacketReach::framedEnd(AVFormatContext* input, LMMediaTime claimedEnd)
{
    const LMMediaTime from = claimedEnd - 4 * LMMediaTime(AV_TIME_BASE);
    if (avformat_seek_file(input, -1, INT64_MIN, from, from, 0) < 0) {
        return std::nullopt;
    }
    // Per picture stream, its two latest frames (in showing order) and the
    // latest one's length.
    struct Latest {
        int64_t top = AV_NOPTS_VALUE;
        int64_t before = AV_NOPTS_VALUE;
        int64_t length = 0;
    };
    QHash<int, Latest> pictures;
    // Where the frames end, and where their packets say they do.
    std::optional<LMMediaTime> end;
    LMMediaTime stated = AV_NOPTS_VALUE;
    const auto reach = [&](const AVStream* stream, int64_t at, int64_t length, int64_t claimed) {
        const auto time = [stream](int64_t t) {
            return av_rescale_q(t, stream->time_base, AVRational{1, AV_TIME_BASE});
        };
        end = end ? qMax(*end, time(at + length)) : time(at + length);
        stated = qMax(stated, time(at + claimed));
    };
    PacketPtr packet = makePacket();
    while (av_read_frame(input, packet.get()) >= 0) {
        const AVStream* stream = input->streams[packet->stream_index];
        const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const int64_t length = qMax<int64_t>(packet->duration, 0);
        if (at != AV_NOPTS_VALUE && isPicture(stream)) {
            Latest& latest = pictures[stream->index];
            if (latest.top == AV_NOPTS_VALUE || at > latest.top) {
                latest = {at, latest.top, length};
            } else if (latest.before == AV_NOPTS_VALUE || at > latest.before) {
                latest.before = at;
            }
        } else if (at != AV_NOPTS_VALUE && isSound(stream)) {
            reach(stream, at, length, length);
        }
        av_packet_unref(packet.get());
    }
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        const Latest& latest = it.value();
        const int64_t step =
            latest.before == AV_NOPTS_VALUE ? latest.length : latest.top - latest.before;
        reach(input->streams[it.key()], latest.top, qMin(latest.length, step), latest.length);
    }
    // Less than a millisecond short is the container's rounding; more is a
    // file cut short, whose reach tells.
    if (stated < claimedEnd - 1000) {
        return std::nullopt;
    }
    return end;
}

bool PacketReach::clockStartsAgain(AVFormatContext* input)
{
    // Transport streams only: a byte seek there resyncs on whole packets and
    // the next start of a unit, where a program stream's demuxer may answer
    // a time from further on in the file (the program's own music files).
    if (qstrcmp(input->iformat->name, "mpegts") != 0 || !input->pb ||
        !(input->pb->seekable & AVIO_SEEKABLE_NORMAL)) {
        return false;
    }
    const int64_t size = avio_size(input->pb);
    int media = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        media += isPicture(input->streams[i]) || isSound(input->streams[i]) ? 1 : 0;
    }
    if (size <= 0 || media == 0) {
        return false;
    }
    // Within one stream the decoding times grow with the place in the file:
    // the first time each stream shows at each place is at least the latest
    // it showed before, and at most where FFmpeg found the file's last
    // packets to end (a part joined after it, shorter than the places are
    // apart, is seen no other way). A second covers where a demuxer resumes
    // after a jump.
    const bool endRead = input->duration_estimation_method == AVFMT_DURATION_FROM_PTS &&
                         input->start_time != AV_NOPTS_VALUE && input->duration > 0;
    const LMMediaTime end = endRead ? input->start_time + input->duration : AV_NOPTS_VALUE;
    constexpr int kPlaces = 64;
    constexpr int kPacketsAtAPlace = 256;
    QHash<int, LMMediaTime> latest;
    PacketPtr packet = makePacket();
    for (int place = 0; place < kPlaces; ++place) {
        if (av_seek_frame(input, -1, size * place / kPlaces, AVSEEK_FLAG_BYTE) < 0) {
            return false;
        }
        QHash<int, LMMediaTime> here;
        for (int n = 0;
             n < kPacketsAtAPlace && here.size() < media && av_read_frame(input, packet.get()) >= 0;
             ++n) {
            const AVStream* stream = input->streams[packet->stream_index];
            if ((isPicture(stream) || isSound(stream)) && packet->dts != AV_NOPTS_VALUE &&
                !here.contains(stream->index)) {
                here.insert(stream->index, av_rescale_q(packet->dts, stream->time_base,
                                                        AVRational{1, AV_TIME_BASE}));
            }
            av_packet_unref(packet.get());
        }
        for (auto it = here.cbegin(); it != here.cend(); ++it) {
            const auto before = latest.constFind(it.key());
            if ((before != latest.cend() && it.value() < *before - AV_TIME_BASE) ||
                (endRead && it.value() > end + AV_TIME_BASE)) {
                return true;
            }
            latest[it.key()] = before == latest.cend() ? it.value() : qMax(*before, it.value());
        }
    }
    return false;
}

}  // namespace lumenta
