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
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "ImportedDiscFixture.h"
#include "TestSupport.h"
#include "lumenta/LMFunctions.h"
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
    // Cut before the first picture 4.5 s in: its first part, 20 GiB of zeros
    // (not one of them on the disk), then the rest, its clock going on.
    const double start =
        testsupport::probeMedia(clip)["format"].toObject()["start_time"].toString().toDouble();
    qint64 before = 0;
    for (const QString& line : testsupport::videoPackets(clip, "pts_time,pos")) {
        const QStringList fields = line.split(',');
        if (fields.value(0).toDouble() >= start + 4.5) {
            before = fields.value(1).toLongLong();
            break;
        }
    }
    ASSERT_GT(before, 0);
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray recording = file.readAll();
    ASSERT_TRUE(file.resize(before) && file.resize(before + (qint64(20) << 30)));
    ASSERT_TRUE(file.seek(file.size()));
    ASSERT_EQ(file.write(recording.mid(before)), recording.size() - before);
    file.close();

    const ListMediaFactory::MadeClip made =
        ListMediaFactory::makeMediaDataWithPath(clip, QSizeF(720, 576));
    EXPECT_FALSE(made);
    EXPECT_EQ(ListMediaFactory::describeRefusals(made.refused).toStdString(),
              "recording with empty space and more.m2ts: the file has 20 GB of empty data after "
              "00:04; what follows it cannot be read");
}

}  // namespace
