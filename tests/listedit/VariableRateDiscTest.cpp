// A screen recording of variable frame rate (VP9, bursts of motion at 30
// frames a second, pauses at 3) on a PAL disc at 8000 kbit/s, from the title
// list's import through a save and reopen to the disc read back. Its
// frames are repeated to the disc's 25 a second: the cheap repeats of a
// pause must not leave the encoder a buffer's worth of bits to spend on
// the next burst over the disc's video rate, and the title's pictures last
// as long as the source's, also when the recording ends on a burst whose
// frames its muxer gave the pauses' default length (the file then claims a
// third of a second more than its frames and sound last).
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ImportedDiscFixture.h"
#include "TestSupport.h"
#include "lumenta/LMFunctions.h"
#include "lumenta/LMMedia.h"
#include "model/ProjectSourceCheck.h"

namespace {

constexpr double kSeconds = 20.0;

struct Recording {
    const char* name;
    // The frame times of 330 frames in four stretches of 5 s.
    const char* times;
    // How the muxer is told the frames' rate.
    QStringList rate;
};

const Recording kRecordings[] = {
    {"EndingOnAPause",
     "if(lt(N\\,150)\\,N/30\\,if(lt(N\\,165)\\,5+(N-150)/3\\,"
     "if(lt(N\\,315)\\,10+(N-165)/30\\,15+(N-315)/3)))",
     {"-fps_mode", "vfr"}},
    {"EndingOnABurstWithThePausesDefaultFrameLength",
     "if(lt(N\\,15)\\,N/3\\,if(lt(N\\,165)\\,5+(N-15)/30\\,"
     "if(lt(N\\,180)\\,10+(N-165)/3\\,15+(N-180)/30)))",
     {"-fps_mode", "passthrough", "-r", "3", "-enc_time_base", "1/1000"}},
};

// 20 s of moving, grainy pictures, the frames of one 30-a-second clip at
// the recording's times; a tone throughout.
bool makeScreenRecording(const QString& path, const Recording& recording)
{
    const QString graph = QString(
                              "testsrc2=size=320x240:rate=30,trim=end_frame=330,"
                              "noise=alls=60:allf=t,setpts='(%1)/TB',format=yuv420p")
                              .arg(recording.times);
    QStringList arguments{
        "-f",        "lavfi",
        "-i",        graph,
        "-f",        "lavfi",
        "-i",        QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(kSeconds),
        "-map",      "0:v",
        "-map",      "1:a",
        "-c:v",      "libvpx-vp9",
        "-deadline", "realtime",
        "-cpu-used", "8",
        "-b:v",      "2M",
        "-c:a",      "libopus"};
    arguments << recording.rate << "-f"
              << "webm";
    return testsupport::generateMedia(path, arguments);
}

// The most bytes of video in any second (25 pictures in coding order) of a
// PAL stream, and its pictures' length in seconds.
struct VideoRate {
    qint64 mostBytesPerSecond = 0;
    double seconds = 0;
};

VideoRate videoRateOf(const QString& stream)
{
    QList<qint64> sizes;
    for (const QString& line : testsupport::videoPackets(stream, "size")) {
        sizes << line.toLongLong();
    }
    VideoRate rate;
    qint64 window = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        window += sizes[i] - (i >= 25 ? sizes[i - 25] : 0);
        rate.mostBytesPerSecond = std::max(rate.mostBytesPerSecond, window);
    }
    rate.seconds = sizes.size() / 25.0;
    return rate;
}

class VariableRateDiscTest : public importeddisc::ImportedDiscTest,
                             public ::testing::WithParamInterface<Recording> {};

TEST_P(VariableRateDiscTest, AScreenRecordingStaysUnderTheDiscsVideoRateAndKeepsItsLength)
{
    const QString clip = folders.root() + "/screen recording.webm";
    ASSERT_TRUE(makeScreenRecording(clip, GetParam()));
    services->disc->setUseNoMenu(true);
    services->disc->setDvdFormat(1);
    services->disc->setDvdBitrate(8000);
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);
    const auto section = clips[0]->sectionItem();
    EXPECT_NEAR(lm_ff_time_to_double(section->endTimeInMedia()), kSeconds, 0.03);
    // A clip made of the file before its frames were measured ends where
    // the file claims to: production still takes it.
    const LMMediaTime measured = section->endTimeInMedia();
    section->setEndTimeInMedia(clips[0]->vcmovie()->movie()->medias().first()->claimedDuration());
    EXPECT_EQ(
        ProjectSourceCheck::describe(ProjectSourceCheck::missingSources(reopened)).toStdString(),
        "");
    section->setEndTimeInMedia(measured);
    const QString disc = produce();
    ASSERT_FALSE(disc.isEmpty());
    const QString vob = folders.root() + "/title1.vob";
    ASSERT_TRUE(discreadback::extractTitle(disc, 1, vob));
    const VideoRate rate = videoRateOf(vob);
    RecordProperty("most video kbit in a second", int(rate.mostBytesPerSecond * 8 / 1000));
    EXPECT_LE(rate.mostBytesPerSecond * 8, 9800000);
    EXPECT_NEAR(rate.seconds, kSeconds, 0.06);
    const discreadback::ReadBack read = discreadback::readBack(disc);
    ASSERT_EQ(read.titleSeconds.size(), 1);
    EXPECT_NEAR(read.titleSeconds[0], kSeconds, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Recordings, VariableRateDiscTest, ::testing::ValuesIn(kRecordings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
