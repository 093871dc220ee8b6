// Clips whose frame times fall on the disc's picture times, or halfway
// between two, on the program's whole road: imported through the title list,
// saved and reopened, produced into a DVD folder and read back picture by
// picture. Each picture shows the source frame nearest its time (of two
// equally near, the earlier): 50p on PAL and 59.94p on NTSC every second
// frame, a 23.976 film on NTSC each frame in turn with a repeat at every
// fifth picture, never swinging to the frame after the one due.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ImportedDiscFixture.h"
#include "TestSupport.h"

namespace {

struct Cadence {
    const char* name;
    int rateNum;  // the source's frames a second
    int rateDen;
    int dvdFormat;    // 0 NTSC, 1 PAL
    int discRateNum;  // the disc's pictures a second
    int discRateDen;
};

const Cadence kCadences[] = {
    {"FiftyOnPal", 50, 1, 1, 25, 1},
    {"FiftyNineNinetyFourOnNtsc", 60000, 1001, 0, 30000, 1001},
    {"FilmOnNtsc", 24000, 1001, 0, 30000, 1001},
};

constexpr double kSeconds = 2.0;

// Frame n of a clip of `rate` frames a second shows the digits of n as
// testsupport::frameNumbers reads them (ones, tens, hundreds from the
// left, digit d as luma 16 + 20 d), with a tone. 16:9, as a camera's: on the
// disc's 16:9 it goes the direct road, its decoded frames placed on the
// writer's timeline.
bool makeNumberedClip(const QString& path, const QString& rate)
{
    const QString pictures = QString(
                                 "color=black:size=128x72:rate=%1:duration=%2,format=yuv420p,"
                                 "geq=lum='16+20*if(lt(X,W/3),mod(N,10),if(lt(X,2*W/3),"
                                 "mod(floor(N/10),10),floor(N/100)))':cb=128:cr=128")
                                 .arg(rate)
                                 .arg(kSeconds);
    return testsupport::generateMedia(
        path,
        {"-f",       "lavfi",
         "-i",       pictures,
         "-f",       "lavfi",
         "-i",       QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(kSeconds),
         "-c:v",     "libx264",
         "-preset",  "ultrafast",
         "-g",       "12",
         "-pix_fmt", "yuv420p",
         "-c:a",     "aac",
         "-f",       "mp4"});
}

class FrameCadenceDiscTest : public importeddisc::ImportedDiscTest,
                             public ::testing::WithParamInterface<Cadence> {};

TEST_P(FrameCadenceDiscTest, EachPictureShowsTheFrameDueAtIt)
{
    const Cadence& c = GetParam();
    const QString clip = folders.root() + "/clip.mp4";
    ASSERT_TRUE(makeNumberedClip(clip, QString("%1/%2").arg(c.rateNum).arg(c.rateDen)));
    services->disc->setUseNoMenu(true);
    services->disc->setDvdFormat(c.dvdFormat);
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);
    const QString disc = produce();
    ASSERT_FALSE(disc.isEmpty());
    const QString vob = folders.root() + "/title1.vob";
    ASSERT_TRUE(discreadback::extractTitle(disc, 1, vob));
    const QList<int> numbers = testsupport::frameNumbers(vob, vob + ".yuv");
    // The disc's pictures of the clip, the last one or two left to where
    // the title ends.
    const int pictures = qRound(kSeconds * c.discRateNum / c.discRateDen);
    ASSERT_GE(numbers.size(), pictures - 1);

    // Picture k shows the first frame n in (k - 1/2, k + 1/2] pictures,
    // where (2k - 1) a d < 2 n b c <= (2k + 1) a d for the source's rate a/b
    // and the disc's c/d; where none is, the frame before again.
    const qint64 a = c.rateNum;
    const qint64 b = c.rateDen;
    const qint64 cc = c.discRateNum;
    const qint64 d = c.discRateDen;
    QStringList faults;
    qint64 due = 0;
    QList<qint64> repeats;
    for (qint64 k = 0; k < pictures - 1; ++k) {
        const qint64 first = k == 0 ? 0 : ((2 * k - 1) * a * d) / (2 * b * cc) + 1;
        if (2 * first * b * cc <= (2 * k + 1) * a * d) {
            due = first;
        } else {
            repeats << k;
        }
        if (numbers[k] != due) {
            faults << QString("picture %1: frame %2, not %3").arg(k).arg(numbers[k]).arg(due);
        }
    }
    // Film: a repeat at every fifth picture; the others none.
    for (qsizetype i = 0; i < repeats.size(); ++i) {
        EXPECT_EQ(repeats[i], 3 + 5 * i);
    }
    EXPECT_EQ(repeats.isEmpty(), c.rateNum != 24000);
    EXPECT_EQ(faults.join("; ").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Cadences, FrameCadenceDiscTest, ::testing::ValuesIn(kCadences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
