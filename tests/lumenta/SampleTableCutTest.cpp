// A reader of a stretch of a picture stream holds the index of that stretch
// alone, and what it reads of the file is exactly what a reader of the whole
// stream reads there: the same packets, at the same times, from the key
// frame before the stretch to past its end. Tables it cannot cut are read
// whole. A picture reader told its stretch answers as a reader of the whole
// file, wherever it is asked.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include "FFmpeg.h"
#include "TestSupport.h"
#include "VideoFrameReader.h"

namespace {

using lumenta::FormatInputPtr;
using lumenta::SampleCutView;
using lumenta::SampleSpan;

// One packet as the demuxer returned it: both times, byte offset in the file, flags and an MD5 of
// its bytes. The defaulted equality compares all five, so two packets match only if the same bytes
// come from the same offset with the same times and flags.
struct Packet {
    int64_t pts = 0;
    int64_t dts = 0;
    int64_t position = 0;
    int flags = 0;
    QByteArray digest;

    bool operator==(const Packet&) const = default;
};

// Lets gtest show packets in failure messages. The digest is left out, so two packets that differ
// only in their bytes print alike.
void PrintTo(const Packet& p, std::ostream* os)
{
    *os << "{pts " << p.pts << ", dts " << p.dts << ", at " << p.position << ", flags " << p.flags
        << "}";
}

// Reads every packet of one stream to the end of the input. All other streams are set to
// AVDISCARD_ALL so the demuxer skips them, and the stream_index check still filters anything that
// gets through.
std::vector<Packet> packetsOf(AVFormatContext* input, int stream)
{
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        input->streams[i]->discard =
            static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    std::vector<Packet> packets;
    lumenta::PacketPtr packet = lumenta::makePacket();
    while (av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            const QByteArray bytes(reinterpret_cast<const char*>(packet->data), packet->size);
            packets.push_back({packet->pts, packet->dts, packet->pos, packet->flags,
                               QCryptographicHash::hash(bytes, QCryptographicHash::Md5)});
        }
        // The one packet is reused for every read, so it is unreffed once its fields are copied;
        // otherwise each buffer would stay referenced.
        av_packet_unref(packet.get());
    }
    return packets;
}

int64_t seconds(double s)
{
    // Converts to AV_TIME_BASE units, truncating; for example 5.0 gives 5000000 and 0.5 gives
    // 500000.
    return static_cast<int64_t>(s * AV_TIME_BASE);
}

// Twelve seconds of 25 pictures a second, a key frame every two seconds
// (every picture with `everyPicture`), with or without a tone.
QStringList clip(bool sound, const QStringList& options, bool everyPicture = false)
{
    // 25 pictures a second for 12 seconds gives 300 pictures, which is why the whole stream must
    // have more than 250 packets.
    QStringList arguments{"-f", "lavfi", "-i", "testsrc2=size=192x108:rate=25:duration=12"};
    if (sound) {
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << "sine=frequency=440:sample_rate=48000:duration=12";
    }
    // Setting -g and -keyint_min alike fixes the group length: 50 pictures is two seconds at 25 a
    // second, and 1 makes each picture a key frame.
    const QString group = everyPicture ? "1" : "50";
    return arguments + QStringList{"-c:v", "libx264",     "-preset", "veryfast", "-g",
                                   group,  "-keyint_min", group,     "-pix_fmt", "yuv420p"} +
           options;
}

struct Kind {
    const char* name;
    const char* file;
    QStringList arguments;
    int stream;
    // Only the rows that read the picture track of a sample-table file are expected to be cut; the
    // sound rows read stream 1, and fragmented MP4 is read whole.
    bool cut;  // whether a stretch of it is cut at all
};

const Kind kinds[] = {
    {"MP4, B-frames and an edit list, with sound", "bframes.mp4",
     clip(true, {"-bf", "3", "-c:a", "aac"}), 0, true},
    {"QuickTime, movie box first, with sound", "first.mov",
     clip(true, {"-bf", "2", "-c:a", "aac", "-movflags", "+faststart"}), 0, true},
    {"AAC sound", "sound.mp4", clip(true, {"-c:a", "aac"}), 1, false},
    {"pictures alone, no B-frames", "plain.mp4", clip(false, {"-bf", "0"}), 0, true},
    {"every picture a key frame", "intra.mp4", clip(false, {}, true), 0, true},
    {"PCM sound", "pcm.mov", clip(true, {"-c:a", "pcm_s16le"}), 1, false},
    {"fragmented MP4", "frag.mp4", clip(false, {"-movflags", "frag_keyframe+empty_moov"}), 0,
     false},
};

TEST(SampleTableCut, AStretchReadsTheSamePacketsAsTheWholeStreamWithAnIndexOfItsOwn)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const struct {
        const char* name;
        double from;
        double to;
        bool lead;     // the stretch starts after the stream's first key frame
        bool cutsEnd;  // and ends before its last samples
    } spans[] = {
        {"the middle", 5.0, 7.0, true, true},
        {"the start", 0.0, 3.0, false, true},
        {"the end", 9.0, 12.0, true, false},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path = dir.filePath(kind.file);
        ASSERT_TRUE(testsupport::generateMedia(path, kind.arguments));
        ASSERT_TRUE(lumenta::openInput(path));  // probed once, as the program does
        const FormatInputPtr whole =
            lumenta::openInput(path, lumenta::Probe::UnlessRecorded, kind.stream);
        ASSERT_TRUE(whole);
        const AVStream* stream = whole->streams[kind.stream];
        // The uncut reader's index size, against which every cut reader's index is measured.
        const int wholeIndex = avformat_index_get_entries_count(stream);
        const std::vector<Packet> all = packetsOf(whole.get(), kind.stream);
        ASSERT_GT(all.size(), 250u);
        // Rescales seconds into the stream's own time base so they can be compared with packet dts
        // and pts.
        const auto streamTime = [&](double s) {
            return av_rescale_q(seconds(s), AV_TIME_BASE_Q, stream->time_base);
        };

        for (const auto& span : spans) {
            SCOPED_TRACE(span.name);
            // Starts with values that some spans must overwrite: "the start" expects no first
            // position (negative), and "the end" expects cutsEnd false. The checks below would
            // therefore fail if openInput left the view untouched.
            SampleCutView view{123, true};
            const FormatInputPtr cut =
                lumenta::openInput(path, lumenta::Probe::UnlessRecorded, kind.stream,
                                   SampleSpan{seconds(span.from), seconds(span.to)}, &view);
            ASSERT_TRUE(cut);
            // A stretch that is not cut must give the uncut reader's index size and exactly its
            // packets.
            if (!kind.cut) {
                EXPECT_FALSE(view.cuts());
                EXPECT_EQ(avformat_index_get_entries_count(cut->streams[kind.stream]), wholeIndex);
                EXPECT_EQ(packetsOf(cut.get(), kind.stream), all);
                continue;
            }
            EXPECT_EQ(view.firstPosition >= 0, span.lead);
            EXPECT_EQ(view.cutsEnd, span.cutsEnd);
            // The cut index must be under three quarters of the whole; for example, a whole index
            // of 300 entries allows at most 224.
            EXPECT_LT(avformat_index_get_entries_count(cut->streams[kind.stream]),
                      wholeIndex * 3 / 4);
            // The cut reader still reports the whole stream's duration, not the stretch's.
            EXPECT_EQ(cut->streams[kind.stream]->duration, stream->duration);
            const std::vector<Packet> read = packetsOf(cut.get(), kind.stream);
            ASSERT_GT(read.size(), 2u);
            // The stream's first packet, then the stretch's from its first.
            size_t first = 0;
            // With a lead, the cut reader first returns the stream's very first packet. It then
            // jumps to the packet at firstPosition, which must be a key frame whose dts is at or
            // before the stretch's start.
            if (span.lead) {
                EXPECT_EQ(read.front(), all.front());
                const auto start = std::find_if(all.begin(), all.end(), [&](const Packet& p) {
                    return p.position == view.firstPosition;
                });
                ASSERT_NE(start, all.end());
                first = static_cast<size_t>(start - all.begin());
                EXPECT_TRUE(start->flags & AV_PKT_FLAG_KEY);
                EXPECT_LE(start->dts, streamTime(span.from));
            }
            // Skips that one leading packet when comparing the rest of the read.
            const size_t lead = span.lead ? 1 : 0;
            // Expects the run of whole-stream packets starting at first, as long as the read minus
            // its lead, clipped at the stream's end. For example, with first 100 and 81 packets
            // read after a lead, the run is all[100] to all[179].
            const std::vector<Packet> expected(
                all.begin() + static_cast<std::ptrdiff_t>(first),
                all.begin() +
                    static_cast<std::ptrdiff_t>(std::min(all.size(), first + read.size() - lead)));
            EXPECT_EQ(
                std::vector<Packet>(read.begin() + static_cast<std::ptrdiff_t>(lead), read.end()),
                expected);
            // The read ends short of the stream's last packet exactly when the span cuts the end.
            EXPECT_EQ(first + read.size() - lead < all.size(), span.cutsEnd);
            // The last packet read reaches the stretch's end, or the stream's last pts when the
            // stretch runs past it.
            EXPECT_GE(read.back().pts, std::min(streamTime(span.to), all.back().pts));
        }
    }
}

// A picture's time and a digest of its brightness plane.
struct Picture {
    // Taken from the frame's pts.
    LMMediaTime time = 0;
    QByteArray digest;

    bool operator==(const Picture&) const = default;
};

void PrintTo(const Picture& p, std::ostream* os)
{
    *os << "{" << p.time << ", " << p.digest.toHex().left(8).constData() << "}";
}

// Hashes only the first width bytes of each row of plane 0, so any padding in linesize does not
// change the digest.
Picture pictureOf(const AVFrame* frame)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int row = 0; row < frame->height; ++row) {
        hash.addData(QByteArrayView(frame->data[0] + row * frame->linesize[0], frame->width));
    }
    return {frame->pts, hash.result()};
}

// The next `count` pictures read on (fewer at the end).
std::vector<Picture> readOn(lumenta::VideoFrameReader& reader, int count)
{
    std::vector<Picture> pictures;
    // Stops at count, or earlier when nextFrame returns null at the stream's end.
    while (static_cast<int>(pictures.size()) < count) {
        const lumenta::FramePtr frame = reader.nextFrame();
        if (!frame) {
            break;
        }
        pictures.push_back(pictureOf(frame.get()));
    }
    return pictures;
}

// The number of index entries the reader's stream holds at this moment; it grows back to the
// whole's size once the cut reader leaves its table.
int indexSize(const lumenta::VideoFrameReader& reader)
{
    return avformat_index_get_entries_count(reader.stream());
}

TEST(SampleTableCut, AReaderOfAStretchAnswersAsAReaderOfTheWholeFile)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.filePath("clip.mp4");
    ASSERT_TRUE(testsupport::generateMedia(path, clip(true, {"-bf", "3", "-c:a", "aac"})));
    const FormatInputPtr probed = lumenta::openInput(path);
    ASSERT_TRUE(probed);
    const LMMediaTime start = probed->start_time;
    const LMMediaTime length = probed->duration;
    // Stream 0 is the picture track; the stretch is passed only for the cut reader, from 5 to 7
    // seconds in AV_TIME_BASE units.
    const auto open = [&](lumenta::VideoFrameReader& reader, bool stretch) {
        const auto span =
            stretch ? std::optional(std::make_pair(seconds(5), seconds(7))) : std::nullopt;
        return reader.open(path, 0, start, length, 1, span);
    };
    lumenta::VideoFrameReader whole;
    ASSERT_TRUE(open(whole, false));
    const int wholeIndex = indexSize(whole);

    const struct {
        const char* name;
        double at;
        int pictures;
        // staysCut is true only when every picture read lies inside the stretch; reading past its
        // end or seeking outside it must bring the index up to the whole's size.
        bool staysCut;  // the pictures are all in the cut table
    } cases[] = {
        {"in the stretch", 5.0, 50, true},
        {"in the stretch, then on past its end", 5.0, 400, false},
        {"before the stretch", 1.0, 60, false},
        {"after the stretch", 10.5, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cut reader per case, so each case starts from the cut index. The whole reader is
        // reused and only seeks.
        lumenta::VideoFrameReader cut;
        ASSERT_TRUE(open(cut, true));
        EXPECT_LT(indexSize(cut), wholeIndex * 3 / 4);
        whole.seek(seconds(c.at));
        cut.seek(seconds(c.at));
        const std::vector<Picture> expected = readOn(whole, c.pictures);
        // At least 40 pictures makes the comparison meaningful. The 400 asked from 5 s exceed the
        // 175 pictures left, so both readers read to the end.
        EXPECT_GT(expected.size(), 40u);
        EXPECT_EQ(readOn(cut, c.pictures), expected);
        EXPECT_EQ(indexSize(cut) < wholeIndex, c.staysCut);
    }

    SCOPED_TRACE("pictures shown at times");
    lumenta::VideoFrameReader cut;
    ASSERT_TRUE(open(cut, true));
    // The key frame found from the cut reader must be the one the whole reader finds.
    EXPECT_EQ(cut.keyFrameAtOrBefore(seconds(6.5)), whole.keyFrameAtOrBefore(seconds(6.5)));
    // Times inside, before and after the stretch, in no order, so frameAt moves back and forth and
    // leaves and re-enters the stretch on one reader.
    for (const double at : {5.0, 5.52, 6.0, 6.96, 4.2, 11.8, 5.3}) {
        SCOPED_TRACE(at);
        const AVFrame* shown = whole.frameAt(seconds(at));
        ASSERT_TRUE(shown);
        const Picture expected = pictureOf(shown);
        const AVFrame* fromCut = cut.frameAt(seconds(at));
        ASSERT_TRUE(fromCut);
        EXPECT_EQ(pictureOf(fromCut), expected);
    }
}

}  // namespace
