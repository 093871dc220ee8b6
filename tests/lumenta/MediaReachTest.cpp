// Whether a media's packets reach the end of a clip made from it, for
// transport and program streams shaped like real footage (interlaced, key
// frames seconds apart in the transport stream, two sound tracks): such a
// stream carries its pictures ahead of its sound, so a file cut short by a
// little still has pictures up to the length it claims, and only its sound
// falls short. A recording whose sound stops before its pictures, and one
// that stops mid-stream on a whole packet, are what their clips were made
// from and still reach. The probe of a stream cut short gives it the length
// where every stream still has packets.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "KeylessStream.h"
#include "TestSupport.h"
#include "lumenta/LMFunctions.h"
#include "lumenta/LMMedia.h"
#include "lumenta/LMMediaSource.h"

namespace {

constexpr double kSeconds = 10.0;
// What the source check allows a file to fall short by.
constexpr LMMediaTime kTolerance = 100000;

// A 10 s clip like footage: "mpg" a DVD program stream (interlaced MPEG-2,
// MP2 and AC-3), "ts" a camcorder's transport stream (interlaced H.264 with
// key frames 5 s apart, AAC and AC-3). Its sound lasts `soundSeconds`.
bool makeFootage(const QString& path, double soundSeconds)
{
    QStringList arguments{"-f", "lavfi", "-i",
                          QString("testsrc=size=320x180:rate=25:duration=%1").arg(kSeconds)};
    for (const int tone : {440, 1000}) {
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << QString("sine=frequency=%1:sample_rate=48000:duration=%2")
                         .arg(tone)
                         .arg(soundSeconds);
    }
    arguments << "-map"
              << "0:v"
              << "-map"
              << "1:a"
              << "-map"
              << "2:a"
              << "-flags"
              << "+ildct+ilme"
              << "-top"
              << "1";
    if (path.endsWith(".mpg")) {
        arguments << "-c:v"
                  << "mpeg2video"
                  << "-c:a:0"
                  << "mp2"
                  << "-c:a:1"
                  << "ac3"
                  << "-f"
                  << "vob";
    } else {
        arguments << "-c:v"
                  << "libx264"
                  << "-preset"
                  << "ultrafast"
                  << "-x264-params"
                  << "interlaced=1"
                  << "-g"
                  << "125"
                  << "-pix_fmt"
                  << "yuv420p"
                  << "-c:a:0"
                  << "aac"
                  << "-c:a:1"
                  << "ac3";
    }
    return testsupport::generateMedia(path, arguments);
}

LMMedia::Ptr probe(const QString& path)
{
    const QList<LMMedia::Ptr> medias = LMMediaSource::mediaWithPath(path)->createMedias();
    return medias.size() == 1 ? medias.first() : nullptr;
}

// The file's bytes cut to `percent` of them, on a whole transport stream
// packet when `wholePacket`.
bool cutTo(const QString& path, int percent, bool wholePacket)
{
    qint64 size = QFileInfo(path).size() * percent / 100;
    if (wholePacket) {
        size -= size % 188;
    }
    return QFile::resize(path, size);
}

struct ReachCase {
    const char* name;
    QString file;
    double soundSeconds;
    std::function<bool(const QString&)> damage;  // none: the file as made
    bool clipOfTheDamagedFile;                   // the clip was made after the damage
    LMMedia::Reach expected;
};

}  // namespace

TEST(MediaReach, StreamsCutShortFailOnTheirSoundAndRecordingsReach)
{
    const auto cut = [](const QString& p) { return cutTo(p, 98, false); };
    const auto stopped = [](const QString& p) { return cutTo(p, 98, true); };
    const QList<ReachCase> cases{
        {"program stream as made", "a.mpg", kSeconds, nullptr, false, LMMedia::Reach::Reaches},
        {"program stream cut by 2 %", "b.mpg", kSeconds, cut, false, LMMedia::Reach::EndsBefore},
        {"transport stream as made", "c.ts", kSeconds, nullptr, false, LMMedia::Reach::Reaches},
        {"transport stream cut by 2 %", "d.ts", kSeconds, cut, false, LMMedia::Reach::EndsBefore},
        {"recording whose sound stops half a second before its pictures", "e.ts", kSeconds - 0.5,
         nullptr, false, LMMedia::Reach::Reaches},
        {"recording that stops mid-stream on a whole packet", "f.ts", kSeconds, stopped, true,
         LMMedia::Reach::Reaches},
    };
    QTemporaryDir dir = testsupport::makeTempDir();
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.file);
        ASSERT_TRUE(makeFootage(path, c.soundSeconds));
        const LMMedia::Ptr made = probe(path);
        ASSERT_TRUE(made);
        ASSERT_TRUE(!c.damage || c.damage(path));
        const LMMedia::Ptr media = probe(path);
        ASSERT_TRUE(media);
        // As the source check asks: the end of a clip of the whole file.
        const LMMediaTime clipEnd = (c.clipOfTheDamagedFile ? media : made)->duration();
        EXPECT_EQ(media->reachesTime(clipEnd - kTolerance), c.expected);
        // The probe of a stream cut short gives the length where every
        // stream still has packets, which a clip made from it reaches.
        EXPECT_EQ(media->duration() < clipEnd - kTolerance,
                  c.expected == LMMedia::Reach::EndsBefore);
        EXPECT_EQ(media->reachesTime(media->duration() - kTolerance), LMMedia::Reach::Reaches);
    }
}

// A Matroska muxer gives each frame the track's default length. For
// pictures of variable rate that is a guess: a recording ending on a burst
// at 30 frames a second, whose default is its pauses' third of a second,
// claims a third of a second more than its frames show. Its length is where
// its frames end, the claim kept beside it; a pause at the end, frames of
// one rate (with B-frames, whose packets come out of showing order), and a
// file cut short (whose reach tells) keep the length claimed.
TEST(MediaReach, AMatroskaFileLastsUntilItsFramesEnd)
{
    struct Case {
        const char* name;
        const char* times;  // of 60 frames: 2 s at 3 a second and 2 s at 30, in some order
        QStringList coding;
        double seconds;
        double claimed;
        double kept = 1.0;  // of the file's bytes
    };
    const QStringList vp9Default3{"-c:v",           "libvpx-vp9",  "-deadline", "realtime",
                                  "-fps_mode",      "passthrough", "-r",        "3",
                                  "-enc_time_base", "1/1000"};
    const QList<Case> cases{
        {"ending on a burst", "if(lt(N\\,6)\\,N/3\\,2+(N-6)/30)", vp9Default3, 3.8, 4.1},
        {"ending on a pause", "if(lt(N\\,54)\\,N/30\\,1.8+(N-54)/3)", vp9Default3, 3.8, 3.8},
        {"frames of one rate with B-frames",
         "N/30",
         {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "2", "-tune", "film"},
         2.0,
         2.0},
        {"ending on a burst, cut short", "if(lt(N\\,6)\\,N/3\\,2+(N-6)/30)", vp9Default3, 4.1, 4.1,
         0.6},
    };
    QTemporaryDir dir = testsupport::makeTempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString(c.name) + ".mkv");
        QStringList arguments{"-f", "lavfi", "-i",
                              QString("testsrc2=size=64x48:rate=30,trim=end_frame=60,"
                                      "setpts='(%1)/TB',format=yuv420p")
                                  .arg(c.times)};
        ASSERT_TRUE(testsupport::generateMedia(path, arguments + c.coding));
        ASSERT_TRUE(QFile::resize(path, qint64(QFileInfo(path).size() * c.kept)));
        const LMMedia::Ptr media = probe(path);
        ASSERT_TRUE(media);
        EXPECT_NEAR(lm_ff_time_to_double(media->duration()), c.seconds, 0.005);
        EXPECT_NEAR(lm_ff_time_to_double(media->claimedDuration()), c.claimed, 0.005);
        EXPECT_EQ(media->reachesTime(media->duration() - kTolerance),
                  c.kept < 1.0 ? LMMedia::Reach::EndsBefore : LMMedia::Reach::Reaches);
    }
}

// A recording whose container flags no key packets (MPEG-2 in ASF, as some
// capture devices write it) cannot be seeked by time: ASF's search for key
// packets reads to the file's end and fails. The reach is read from the
// file's end instead, whole or cut short; a recording larger than the end
// that is read is entered in the middle of one of its packets.
TEST(MediaReach, AStreamWithoutKeyFlagsIsJudgedByItsEnd)
{
    struct Case {
        const char* name;
        QString soundBitrate;
        int channels;
        qint64 atLeast;  // bytes; the end read is the last 8 MiB
    };
    const QList<Case> cases{{"a small recording", "64k", 1, 0},
                            {"a recording larger than the end read", "384k", 2, 9 << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir = testsupport::makeTempDir();
        const QString path = dir.filePath("keyless.asf");
        ASSERT_TRUE(testsupport::makeKeylessClip(path, 4 * 60.0, c.soundBitrate, c.channels));
        ASSERT_EQ(testsupport::keyPackets(path), 0);
        ASSERT_GE(QFileInfo(path).size(), c.atLeast);
        const LMMedia::Ptr made = probe(path);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->reachesTime(made->duration() - kTolerance), LMMedia::Reach::Reaches);
        EXPECT_EQ(made->reachesTime(made->duration() / 2), LMMedia::Reach::Reaches);
        ASSERT_TRUE(cutTo(path, 50, false));
        const LMMedia::Ptr cut = probe(path);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->reachesTime(made->duration() - kTolerance), LMMedia::Reach::EndsBefore);
        EXPECT_EQ(cut->reachesTime(made->duration() / 3), LMMedia::Reach::Reaches);
    }
}
