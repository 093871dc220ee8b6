/*
 * Builds, for one stream of a media file, the list of packets that decoding can start at, sorted
 * by the time each is shown. One list is kept per regular file and stream for the process through
 * KeptByFile. of() reads a list or reuses the kept one, and kept() only looks. read() demuxes the
 * whole file once, discards the other streams, and asks a codec parser about packets the demuxer
 * did not flag as key. atOrBefore() then binary-searches the sorted entries for the key frame to
 * start decoding from for a given time.
 */
#include "KeyFrameIndex.h"

#include <algorithm>

#include "FFmpeg.h"
#include "KeptByFile.h"
#include "ProbeCache.h"
#include "VideoFrameReader.h"

namespace lumenta {

namespace {

struct ParserDeleter {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};

KeptByFile<KeyFrameIndex>& keptIndexes()
{
    // A function-local static, created on first use and shared by all threads.
    static KeptByFile<KeyFrameIndex> shared(KeyFrameIndex::capacity());
    return shared;
}

// The file and the stream, as an index is kept for them; empty for
// anything but a regular file.
QString keyOf(const QString& url, int streamIndex)
{
    const QString file = ProbeCache::fileIdentity(url);
    // For example, a file identity F and stream 2 give the key "F#2".
    return file.isEmpty() ? QString() : QStringLiteral("%1#%2").arg(file).arg(streamIndex);
}

// Whether the packet holds a picture decoding can start at.
bool startsDecoding(const AVPacket& packet, AVCodecParserContext* parser, AVCodecContext* codec)
{
    // The demuxer's key flag is enough; the parser is only consulted for packets without it.
    if (packet.flags & AV_PKT_FLAG_KEY) {
        return true;
    }
    if (!parser || !codec) {
        return false;
    }
    uint8_t* data = nullptr;
    int size = 0;
    // The parser gets whole packets (PARSER_FLAG_COMPLETE_FRAMES is set), its output data is
    // unused, and only key_frame and pict_type are read afterwards.
    av_parser_parse2(parser, codec, &data, &size, packet.data, packet.size, packet.pts, packet.dts,
                     packet.pos);
    return parser->key_frame == 1 ||
           (parser->key_frame == -1 && parser->pict_type == AV_PICTURE_TYPE_I);
}

}  // namespace

std::shared_ptr<const KeyFrameIndex> KeyFrameIndex::of(const QString& url, int streamIndex)
{
    const QString key = keyOf(url, streamIndex);
    // A path that is not a regular file has no key, so it is read anew on each call and nothing is
    // kept.
    if (key.isEmpty()) {
        return read(url, streamIndex);
    }
    // Callers asking for the same key at once wait for this one reading, and a null result, such
    // as for a bad stream index, is kept too.
    return keptIndexes().of(key, [&] { return read(url, streamIndex); });
}

std::shared_ptr<const KeyFrameIndex> KeyFrameIndex::kept(const QString& url, int streamIndex)
{
    const QString key = keyOf(url, streamIndex);
    return key.isEmpty() ? nullptr : keptIndexes().kept(key);
}

std::shared_ptr<const KeyFrameIndex> KeyFrameIndex::read(const QString& url, int streamIndex)
{
    FormatInputPtr input = openInput(url, Probe::UnlessRecorded);
    if (!input || streamIndex < 0 || streamIndex >= static_cast<int>(input->nb_streams)) {
        return nullptr;
    }
    // Discarding the other streams lets the demuxer drop their packets instead of handing them up.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        input->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream* stream = input->streams[streamIndex];
    const AVCodecParameters* parameters = stream->codecpar;
    // One second in the stream's time base, for example 90000 with a time base of 1/90000.
    const int64_t second =
        av_rescale_q(AV_TIME_BASE, AVRational{1, AV_TIME_BASE}, stream->time_base);
    std::unique_ptr<AVCodecParserContext, ParserDeleter> parser(
        av_parser_init(parameters->codec_id));
    CodecContextPtr codec(avcodec_alloc_context3(nullptr));
    if (parser) {
        parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    }
    // Without a usable codec context (or without a parser for the codec), startsDecoding() falls
    // back to the demuxer's key flags alone.
    if (codec && avcodec_parameters_to_context(codec.get(), parameters) < 0) {
        codec.reset();
    }
    auto index = std::make_shared<KeyFrameIndex>();
    PacketPtr packet = makePacket();
    while (packet && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == streamIndex &&
            startsDecoding(*packet, parser.get(), codec.get())) {
            Entry entry;
            entry.pts = packet->pts;
            entry.dts = packet->dts;
            // With dts 3000 in a 1/1000 time base and no pts, the shown time becomes 4000; a
            // packet with neither time is left out.
            entry.shown = packet->pts != AV_NOPTS_VALUE   ? packet->pts
                          : packet->dts != AV_NOPTS_VALUE ? packet->dts + second
                                                          : AV_NOPTS_VALUE;
            entry.pos = packet->pos;
            if (entry.shown != AV_NOPTS_VALUE) {
                index->m_entries << entry;
            }
        }
        av_packet_unref(packet.get());
    }
    VideoFrameReader::countBytesRead(input->pb ? input->pb->bytes_read : 0);
    // Packets come in decoding order, which reordering makes differ from shown order; the sort
    // puts them in shown order for atOrBefore(), and being stable it keeps file order among equal
    // times.
    std::stable_sort(index->m_entries.begin(), index->m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.shown < b.shown; });
    return index;
}

const KeyFrameIndex::Entry* KeyFrameIndex::atOrBefore(int64_t time) const
{
    if (m_entries.isEmpty()) {
        return nullptr;
    }
    const auto after = std::upper_bound(m_entries.cbegin(), m_entries.cend(), time,
                                        [](int64_t t, const Entry& e) { return t < e.shown; });
    // With shown times {0, 900, 1800}, a time of 1000 gives 900, 1800 gives 1800, and -5 gives the
    // first entry, 0, rather than nothing.
    return after == m_entries.cbegin() ? &m_entries.front() : &*(after - 1);
}

}  // namespace lumenta
