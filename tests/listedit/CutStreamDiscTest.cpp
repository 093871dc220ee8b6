// A camcorder's transport stream copied only half way: the copy ends inside
// one of its packets, and since the stream carries its pictures ahead of its
// sound, the sound ends a few tenths of a second before the pictures, whose
// length the file claims. What the title list's import takes, production
// makes: the clip ends where every stream still has packets, and the disc of
// the saved and reopened project holds its title at that length.
//
// A recording followed by gigabytes of empty space (a recorder's file made
// at its full size and never filled) is taken for what it holds, from import
// to disc, without reading the empty space through; with more of the
// recording after the empty space, for what it holds before it.
//
// A recording that was still being written when it was imported, and has
// grown since, is not made into a title of what it held then: production
// refuses it, telling both lengths.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include "ImportedDiscFixture.h"
#include "TestSupport.h"
#include "lumenta/LMFunctions.h"
#include "model/DVDFileSource.h"
#include "model/ProjectSourceCheck.h"

namespace {

// Interlaced H.264 with key frames 5 s apart and AAC sound, as a camcorder
// writes it; its sound lasts `soundSeconds` (all of it when 0).
bool makeCamcorderClip(const QString& path, double seconds, double soundSeconds = 0)
{
    const QString length = QString::number(seconds);
    const QString sound = QString::number(soundSeconds > 0 ? soundSeconds : seconds);
    return testsupport::generateMedia(
        path, {"-f",           "lavfi",
               "-i",           "testsrc=size=320x240:rate=25:duration=" + length,
               "-f",           "lavfi",
               "-i",           "sine=frequency=440:sample_rate=48000:duration=" + sound,
               "-c:v",         "libx264",
               "-preset",      "ultrafast",
               "-flags",       "+ildct+ilme",
               "-top",         "1",
               "-x264-params", "interlaced=1",
               "-g",           "125",
               "-pix_fmt",     "yuv420p",
               "-c:a",         "aac",
               "-f",           "mpegts"});
}

// Where the packets of the file's `kind` stream ("audio", "video") end, in
// seconds from the file's start.
double packetsEnd(const QString& path, const QString& kind)
{
    const QJsonObject probed = testsupport::probeMedia(path);
    const double start = probed["format"].toObject()["start_time"].toString().toDouble();
    QString out;
    testsupport::runProgram("ffprobe",
                            {"-v", "error", "-select_streams", kind.left(1), "-show_entries",
                             "packet=pts_time,duration_time", "-of", "csv=p=0", path},
                            &out);
    double end = 0;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        end = std::max(end, fields.value(0).toDouble() + fields.value(1).toDouble());
    }
    return end - start;
}

// Where the data of the first picture `seconds` or more into the file at
// `path` starts (in the order the file holds its packets); 0 when none.
qint64 firstPictureAt(const QString& path, double seconds)
{
    const double start =
        testsupport::probeMedia(path)["format"].toObject()["start_time"].toString().toDouble();
    for (const QString& line : testsupport::videoPackets(path, "pts_time,pos")) {
        const QStringList fields = line.split(',');
        bool known = false;
        const qint64 pos = fields.value(1).toLongLong(&known);
        if (known && fields.value(0).toDouble() >= start + seconds) {
            return pos;
        }
    }
    return 0;
}

// Where the packets whose data lies before byte `at` of the file at `path`
// end, in seconds from the file's start.
double packetsEndBefore(const QString& path, qint64 at)
{
    const double start =
        testsupport::probeMedia(path)["format"].toObject()["start_time"].toString().toDouble();
    QString out;
    testsupport::runProgram("ffprobe",
                            {"-v", "error", "-show_entries", "packet=pts_time,duration_time,pos",
                             "-of", "csv=p=0", path},
                            &out);
    double end = 0;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        bool known = false;
        const qint64 pos = fields.value(2).toLongLong(&known);
        if (known && pos < at) {
            end = std::max(end, fields.value(0).toDouble() + fields.value(1).toDouble());
        }
    }
    return end - start;
}

// The file at `path` made a recorder's file filled at its start and its end:
// its bytes up to `at`, 20 GiB of zeros (not one of them on the disk), then
// the rest of its bytes.
bool insertEmptySpace(const QString& path, qint64 at)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    const QByteArray recording = file.readAll();
    if (!file.resize(at) || !file.resize(at + (qint64(20) << 30)) || !file.seek(file.size())) {
        return false;
    }
    return file.write(recording.mid(at)) == recording.size() - at;
}

class CutStreamDiscTest : public importeddisc::ImportedDiscTest {
protected:
    // Imports `clip` as the one title of a disc without menus, saved and
    // reopened: the clip ends within `tolerance` of `end` seconds, the
    // reopened project misses nothing, and the disc holds the title at the
    // clip's length.
    void takenFromImportToDisc(const QString& clip, double end, double tolerance)
    {
        services->disc->setUseNoMenu(true);
        const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
        ASSERT_EQ(clips.size(), 1);
        const double clipEnd = lm_ff_time_to_double(clips[0]->sectionItem()->endTimeInMedia());
        EXPECT_NEAR(clipEnd, end, tolerance);
        EXPECT_EQ(ProjectSourceCheck::describe(ProjectSourceCheck::missingSources(reopened))
                      .toStdString(),
                  "");

        const QString disc = produce();
        ASSERT_FALSE(disc.isEmpty());
        const discreadback::ReadBack read = discreadback::readBack(disc);
        ASSERT_EQ(read.titleSeconds.size(), 1);
        EXPECT_NEAR(read.titleSeconds[0], clipEnd, 0.1);
    }
};

TEST_F(CutStreamDiscTest, AStreamCopiedHalfWayEndsWhereItsSoundEndsFromImportToDisc)
{
    const QString clip = folders.root() + "/copied half way.m2ts";
    ASSERT_TRUE(makeCamcorderClip(clip, 8.0));
    // Half the bytes and a little more: inside a 188-byte packet.
    const qint64 half = QFileInfo(clip).size() / 2 / 188 * 188 + 77;
    ASSERT_TRUE(QFile::resize(clip, half));
    const double sound = packetsEnd(clip, "audio");
    const double pictures = packetsEnd(clip, "video");
    ASSERT_GT(pictures - sound, 0.15) << "the sound must end tenths before the pictures";

    takenFromImportToDisc(clip, sound, 0.05);
}

// A stream whose sound stopped long before its pictures, copied half way:
// how far every stream reaches cannot be told near its end, and the title
// list's import refuses it with the reason, rather than make a clip that
// production would refuse.
TEST_F(CutStreamDiscTest, AStreamCopiedHalfWayWhoseSoundStoppedLongBeforeIsRefusedAtImport)
{
    const QString clip = folders.root() + "/sound stopped early.m2ts";
    ASSERT_TRUE(makeCamcorderClip(clip, 40.0, 2.0));
    ASSERT_TRUE(QFile::resize(clip, QFileInfo(clip).size() / 2 / 188 * 188 + 77));
    const ListMediaFactory::MadeClip made =
        ListMediaFactory::makeMediaDataWithPath(clip, QSizeF(720, 576));
    EXPECT_FALSE(made);
    EXPECT_EQ(ListMediaFactory::describeRefusals(made.refused).toStdString(),
              "sound stopped early.m2ts: the file is shorter than it claims (it was cut short)");
}

TEST_F(CutStreamDiscTest, ARecordingFollowedByEmptySpaceIsTakenForWhatItHolds)
{
    const QString clip = folders.root() + "/recording with empty space.m2ts";
    ASSERT_TRUE(makeCamcorderClip(clip, 4.0));
    const double held = std::min(packetsEnd(clip, "audio"), packetsEnd(clip, "video"));
    // 20 GiB of zeros after it, not one of them on the disk.
    ASSERT_TRUE(QFile::resize(clip, qint64(20) << 30));

    takenFromImportToDisc(clip, held, 0.1);
}

// With more of the recording after its empty space, the file cannot be
// read past the space, nor sought in by time (the times at its end lie
// beyond it): the import refuses it, saying how much empty data it holds
// and where.
TEST_F(CutStreamDiscTest, ARecordingWithEmptySpaceAndMoreAfterItIsRefusedSayingWhere)
{
    const QString clip = folders.root() + "/recording with empty space and more.m2ts";
    ASSERT_TRUE(makeCamcorderClip(clip, 6.0));
    // Cut before the first picture 4.5 s in: its first part, 20 GiB of zeros,
    // then the rest, its clock going on.
    const qint64 before = firstPictureAt(clip, 4.5);
    ASSERT_GT(before, 0);
    ASSERT_TRUE(insertEmptySpace(clip, before));

    const ListMediaFactory::MadeClip made =
        ListMediaFactory::makeMediaDataWithPath(clip, QSizeF(720, 576));
    EXPECT_FALSE(made);
    EXPECT_EQ(ListMediaFactory::describeRefusals(made.refused).toStdString(),
              "recording with empty space and more.m2ts: the file has 20 GB of empty data after "
              "00:04; what follows it cannot be read");
}

// The same in the other containers a recorder writes: a program stream, a
// Matroska file and an MP4 (its index after its data, or before it as
// phones and editors write it). Each is refused saying where the empty
// space is: after how much of the recording, or, where the index lies
// beyond the space and the file cannot be opened, after how many bytes.
TEST_F(CutStreamDiscTest, AnyRecordingWithEmptySpaceAndMoreAfterItIsRefusedSayingWhere)
{
    const QStringList sourceArguments{
        "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=6",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=6"};
    const QStringList h264{"-c:v", "libx264",  "-preset", "ultrafast", "-g",
                           "25",   "-pix_fmt", "yuv420p", "-c:a",      "aac"};
    struct Case {
        const char* name;
        QStringList arguments;
        bool opens;  // its index lies before the empty space
    };
    const QList<Case> cases{
        {"program stream.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpeg"}, true},
        {"matroska.mkv", h264, true},
        {"index after.mp4", h264, false},
        {"index before.mp4", h264 + QStringList{"-movflags", "+faststart"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString clip = folders.root() + "/" + c.name;
        ASSERT_TRUE(testsupport::generateMedia(clip, sourceArguments + c.arguments));
        const qint64 before = firstPictureAt(clip, 4.5);
        ASSERT_GT(before, 0);
        const double held = packetsEndBefore(clip, before);
        ASSERT_TRUE(insertEmptySpace(clip, before));

        const ListMediaFactory::MadeClip made =
            ListMediaFactory::makeMediaDataWithPath(clip, QSizeF(720, 576));
        EXPECT_FALSE(made);
        const QString where =
            c.opens ? QString::asprintf("00:%02d", int(held))
                    : "its first " + QLocale::c().formattedDataSize(
                                         before, 0, QLocale::DataSizeTraditionalFormat);
        EXPECT_EQ(ListMediaFactory::describeRefusals(made.refused).toStdString(),
                  QString("%1: the file has 20 GB of empty data after %2; what follows it "
                          "cannot be read")
                      .arg(c.name, where)
                      .toStdString());
        QFile::remove(clip);
    }
}

// A recording imported while its first two seconds were written, the rest
// written after the import (a recorder that goes on): production refuses to
// make a title of two seconds of a six-second file, and tells the lengths.
TEST_F(CutStreamDiscTest, ARecordingThatGrewSinceItsImportIsRefusedByProduction)
{
    const QString whole = folders.root() + "/whole recording.m2ts";
    ASSERT_TRUE(makeCamcorderClip(whole, 6.0));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray recording = wholeFile.readAll();
    // What the recorder had written at the import: whole packets up to the
    // first picture 2 s in.
    const double start =
        testsupport::probeMedia(whole)["format"].toObject()["start_time"].toString().toDouble();
    qint64 written = 0;
    for (const QString& line : testsupport::videoPackets(whole, "pts_time,pos")) {
        const QStringList fields = line.split(',');
        if (fields.value(0).toDouble() >= start + 2.0) {
            written = fields.value(1).toLongLong();
            break;
        }
    }
    ASSERT_GT(written, 0);
    const QString clip = folders.root() + "/recording.m2ts";
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(recording.left(written)), written);
    file.close();

    services->disc->setUseNoMenu(true);
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);
    const double clipEnd = lm_ff_time_to_double(clips[0]->sectionItem()->endTimeInMedia());
    ASSERT_LT(clipEnd, 2.5);
    EXPECT_TRUE(ProjectSourceCheck::missingSources(reopened).isEmpty());

    // The recorder writes the rest into the file the project reads.
    const QString read = clips[0]->sectionItem()->superResource()->fileSource()->path();
    QFile grown(read);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    ASSERT_EQ(grown.write(recording.mid(written)), recording.size() - written);
    grown.close();

    DiscSideRebuild(reopened.media, reopened.disc).flushDVDResourceBeforeEdit();
    const auto library = discModel();
    ASSERT_TRUE(library);
    BurnDVDWorkflow flow;
    const QString disc = folders.root() + "/disc";
    const ProductionResult made = runProduction(flow, [&] { return flow.make(library, disc); });
    EXPECT_FALSE(made.isSucceeded());
    const QString told = made.toString();
    EXPECT_TRUE(told.contains(ProjectSourceCheck::refusalHeading())) << qPrintable(told);
    EXPECT_TRUE(
        told.contains("the file has grown since it was added: it lasts 00:06 now, the "
                      "clips know 00:02 of it (it was still being written); add it "
                      "again"))
        << qPrintable(told);
    EXPECT_FALSE(QFileInfo::exists(disc + "/VIDEO_TS/VTS_01_1.VOB"));
}

}  // namespace
