// A reader of one stream of an ISO media file holds the index of that stream
// alone, and reads exactly the packets it read before: whichever stream it
// keeps, wherever the movie box lies, however the bytes are cut into reads.
// Files that are not plain ISO media files are read as they are.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "FFmpeg.h"
#include "TestSupport.h"
#include "TrackSampleMask.h"
#include "TwoTrackMedia.h"

namespace {

using lumenta::FormatInputPtr;
using lumenta::TrackSampleMask;

// The packets of `stream` read from `input`: each one's times, flags and a
// hash of its bytes.
QStringList packetsOf(AVFormatContext* input, int stream)
{
    // All other streams are discarded so the demuxer skips them. Each packet of the kept stream
    // becomes a string of pts, dts, flags and the hex MD5 of its bytes; the byte position is left
    // out.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        input->streams[i]->discard =
            static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    QStringList packets;
    lumenta::PacketPtr packet = lumenta::makePacket();
    while (av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            const QByteArray bytes(reinterpret_cast<const char*>(packet->data), packet->size);
            packets << QStringLiteral("%1 %2 %3 %4")
                           .arg(packet->pts)
                           .arg(packet->dts)
                           .arg(packet->flags)
                           .arg(QString::fromLatin1(
                               QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
        }
        av_packet_unref(packet.get());
    }
    return packets;
}

// Index entry counts of every stream, in stream order.
QList<int> indexSizes(const AVFormatContext* input)
{
    QList<int> sizes;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        sizes << avformat_index_get_entries_count(input->streams[i]);
    }
    return sizes;
}

struct Kind {
    const char* name;
    const char* file;
    QStringList options;  // of the remux from the two-track MP4
    bool masked;          // a reader of one stream holds its index alone
};

// The ISO media files with a sample table are masked; the fragmented MP4 and the Matroska file
// must read as they are.
const Kind kinds[] = {
    {"MP4, movie box last", "clip.mp4", {"-c", "copy"}, true},
    {"MP4, movie box first", "first.mp4", {"-c", "copy", "-movflags", "+faststart"}, true},
    {"QuickTime", "clip.mov", {"-c", "copy"}, true},
    {"fragmented MP4", "frag.mp4", {"-c", "copy", "-movflags", "frag_keyframe+delay_moov"}, false},
    {"Matroska", "clip.mkv", {"-c", "copy"}, false},
};

TEST(TrackSampleMask, AReaderOfOneStreamHoldsItsIndexAloneAndReadsTheSamePackets)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString source = dir.filePath("source.mp4");
    ASSERT_TRUE(testsupport::makeTwoTrackClip(source, "mp4", 2.0));
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path = dir.filePath(kind.file);
        // Remuxes every stream of the source, copying its codecs, with the row's options.
        ASSERT_TRUE(testsupport::generateMedia(
            path, QStringList{"-i", source, "-map", "0"} + kind.options));
        const FormatInputPtr probed = lumenta::openInput(path);
        ASSERT_TRUE(probed);
        ASSERT_EQ(probed->nb_streams, 3u);  // the picture and two sound tracks
        for (int stream = 0; stream < 3; ++stream) {
            SCOPED_TRACE(stream);
            // For each stream, one reader opened without a stream to keep and one keeping only
            // that stream.
            const FormatInputPtr plain = lumenta::openInput(path, lumenta::Probe::UnlessRecorded);
            const FormatInputPtr reader =
                lumenta::openInput(path, lumenta::Probe::UnlessRecorded, stream);
            ASSERT_TRUE(plain && reader);
            const QList<int> whole = indexSizes(plain.get());
            const QList<int> sizes = indexSizes(reader.get());
            for (int other = 0; other < 3; ++other) {
                // For masked kinds, every other stream's index must be empty and the kept one's
                // unchanged; for the others, all indexes must match the plain reader's.
                const bool hidden = kind.masked && other != stream;
                EXPECT_EQ(sizes[other], hidden ? 0 : whole[other]) << "stream " << other;
                // More than ten entries each, so an empty index cannot pass by matching an empty
                // whole.
                EXPECT_TRUE(!kind.masked || whole[other] > 10) << "stream " << other;
            }
            EXPECT_EQ(reader->streams[stream]->duration, plain->streams[stream]->duration);
            const QStringList packets = packetsOf(plain.get(), stream);
            EXPECT_GT(packets.size(), 10);
            EXPECT_EQ(packetsOf(reader.get(), stream), packets);
        }
    }
}

TEST(TrackSampleMask, ReadsCutAnywhereGiveTheBytesOfOneWholeRead)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.filePath("clip.mp4");
    ASSERT_TRUE(testsupport::makeTwoTrackClip(path, "mp4", 1.0));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    // Builds the mask from the open descriptor and the file's size, keeping track 1.
    const std::optional<TrackSampleMask> mask = TrackSampleMask::read(fd, status.st_size, 1);
    ::close(fd);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->trackCount(), 3);
    EXPECT_GE(mask->hiddenTables(), 8);  // two tracks of at least stts, stsc, stsz and stco

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    QByteArray whole = original;
    // apply is given the file offset of the buffer and rewrites the buffer in place; here it
    // covers the whole file in one call.
    mask->apply(0, reinterpret_cast<uint8_t*>(whole.data()), whole.size());
    // Each hidden table adds exactly one more "free" to the bytes, so the count rises by
    // hiddenTables.
    EXPECT_EQ(whole.count("free") - original.count("free"), mask->hiddenTables());
    // Pieces of 1, 2, 3, 5 and 7 bytes cut through box headers at every alignment; 4096 is a
    // block-sized read.
    for (const int piece : {1, 2, 3, 5, 7, 4096}) {
        SCOPED_TRACE(piece);
        QByteArray cut = original;
        // Each piece is masked with its own offset. The last piece is shortened to the bytes that
        // remain.
        for (qsizetype at = 0; at < cut.size(); at += piece) {
            mask->apply(at, reinterpret_cast<uint8_t*>(cut.data()) + at,
                        std::min<qsizetype>(piece, cut.size() - at));
        }
        EXPECT_TRUE(cut == whole);
    }
}

TEST(TrackSampleMask, FilesThatAreNoPlainMovieAreNotMasked)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString clip = dir.filePath("clip.mp4");
    ASSERT_TRUE(testsupport::makeTwoTrackClip(clip, "mp4", 1.0));
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The offset of the movie box's four-byte size, which comes just before its type.
    const qsizetype movie = bytes.indexOf("moov") - 4;
    ASSERT_GT(movie, 0);
    QByteArray longer = bytes;
    // With 0x7f as its top byte, the size is at least 0x7f000000.
    longer[movie] = '\x7f';  // its size now reaches far past the file's end
    QByteArray other = bytes;
    other.replace(0, 4, "\x1a\x45\xdf\xa3");  // a Matroska file's first bytes
    const struct {
        const char* name;
        QByteArray content;
        int keep;
    } cases[] = {
        {"a track the movie does not have", bytes, 3},
        {"a movie box cut short", bytes.left(movie + 200), 0},
        {"a movie box longer than the file", longer, 0},
        {"no ISO media file", other, 0},
        {"empty", QByteArray(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("case.mp4");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // Each case must give no mask.
        EXPECT_FALSE(TrackSampleMask::read(fd, c.content.size(), c.keep));
        ::close(fd);
    }
}

}  // namespace
