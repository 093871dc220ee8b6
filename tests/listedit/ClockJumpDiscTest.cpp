// A recording whose clock jumps forward part way: a DVB drop-out of two
// seconds, a recorder's cut of a minute. What the file holds is ten seconds
// of pictures and sound, and the title is made of them, joined across the
// jump as players show it: it lasts ten seconds, its picture and sound stay
// in step after the jump, and no video unit of the disc lasts past the
// second a DVD allows. The disc is made the way the program makes it, in
// pieces, one of which starts after the jump.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "ClockJumpMedia.h"
#include "ImportedDiscFixture.h"
#include "TestSupport.h"
#include "lumenta/LMFunctions.h"

namespace {

constexpr int kPartSeconds = 5;

struct Jump {
    const char* name;
    double seconds;
};

void PrintTo(const Jump& jump, std::ostream* os)
{
    *os << jump.name;
}

class ClockJumpDiscTest : public importeddisc::ImportedDiscTest,
                          public ::testing::WithParamInterface<Jump> {};

TEST_P(ClockJumpDiscTest, ARecordingWhoseClockJumpsForwardIsJoinedInStepFromImportToDisc)
{
    const Jump& jump = GetParam();
    const QString clip = folders.root() + "/" + jump.name;
    ASSERT_TRUE(testsupport::makeJumpingRecording(clip, kPartSeconds, jump.seconds, jump.seconds));
    services->disc->setUseNoMenu(true);
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);
    EXPECT_NEAR(lm_ff_time_to_double(clips[0]->sectionItem()->endTimeInMedia()), 2 * kPartSeconds,
                0.1);

    const QString disc = produce(3.0);
    ASSERT_FALSE(disc.isEmpty());
    const discreadback::ReadBack read = discreadback::readBack(disc);
    ASSERT_EQ(read.titleSeconds.size(), 1);
    EXPECT_NEAR(read.titleSeconds[0], 2 * kPartSeconds, 0.2);

    const QString vob = folders.root() + "/title.vob";
    ASSERT_TRUE(discreadback::extractTitle(disc, 1, vob));
    const double longestUnit = discreadback::longestVideoUnit(vob);
    EXPECT_GT(longestUnit, 0.0);
    EXPECT_LE(longestUnit, 1.0);
    const testsupport::StepCheck step = testsupport::checkInStep(vob, kPartSeconds, vob);
    EXPECT_EQ(step.beeps, 2 * kPartSeconds);
    EXPECT_TRUE(step.faults.isEmpty()) << qPrintable(step.faults.join('\n'));
}

class RecordersCutDiscTest : public importeddisc::ImportedDiscTest {};

TEST_F(RecordersCutDiscTest, AnInterlacedRecordingCutInOneStreamIsJoinedInStepOnTheDisc)
{
    constexpr int kSeconds = 6;
    const QString clip = folders.root() + "/a recorder's cut.ts";
    ASSERT_TRUE(testsupport::makeRecordersCut(clip, kSeconds, 3.0, 60.0));
    services->disc->setUseNoMenu(true);
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);
    EXPECT_NEAR(lm_ff_time_to_double(clips[0]->sectionItem()->endTimeInMedia()), kSeconds, 0.1);

    const QString disc = produce(2.0);
    ASSERT_FALSE(disc.isEmpty());
    const discreadback::ReadBack read = discreadback::readBack(disc);
    ASSERT_EQ(read.titleSeconds.size(), 1);
    EXPECT_NEAR(read.titleSeconds[0], kSeconds, 0.2);

    const QString vob = folders.root() + "/title.vob";
    ASSERT_TRUE(discreadback::extractTitle(disc, 1, vob));
    const testsupport::StepCheck step = testsupport::checkInStep(vob, kSeconds, vob);
    EXPECT_EQ(step.beeps, kSeconds);
    EXPECT_TRUE(step.faults.isEmpty()) << qPrintable(step.faults.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Jumps, ClockJumpDiscTest,
                         ::testing::Values(Jump{"a drop-out.ts", 2.0},
                                           Jump{"a recorder's cut.ts", 60.0}));

class ClockJumpImportTest : public importeddisc::ImportedDiscTest {};

// Bytes lost inside a packet (a cut at a byte, a damaged stretch) move every
// packet after them off the grid the file starts with. Where the clock jumps
// forward too, the times past the loss cannot be found in place: joined
// only up to it, the picture would stand for ten minutes on the disc while
// the sound goes on. Such a file is refused at import with the reason; one
// whose clock runs on is taken whole, its loss read past as it is.
TEST_F(ClockJumpImportTest, BytesLostInAPacketAfterAJumpAreRefusedWithTheReason)
{
    struct Case {
        const char* name;
        double jump;
    };
    const Case cases[] = {{"a cut, then bytes lost.ts", 600.0}, {"bytes lost, no jump.ts", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString clip = folders.root() + "/" + c.name;
        ASSERT_TRUE(testsupport::makeJumpingRecording(clip, kPartSeconds, c.jump, c.jump));
        // Half a packet into the second part, some seconds after the jump.
        const qint64 at = QFileInfo(clip).size() * 3 / 4 / 188 * 188 + 50;
        ASSERT_TRUE(testsupport::loseBytes(clip, at, 100));

        const ListMediaFactory::MadeClip made =
            ListMediaFactory::makeMediaDataWithPath(clip, QSizeF(720, 576));
        if (c.jump > 0) {
            EXPECT_FALSE(made);
            const QString refusal = ListMediaFactory::describeRefusals(made.refused);
            const QRegularExpression expected(QRegularExpression::anchoredPattern(
                QRegularExpression::escape(QString(c.name) +
                                           ": the file's clock jumps forward, and its transport "
                                           "packets are damaged before byte ") +
                "([0-9]+)" +
                QRegularExpression::escape(
                    " (they leave their grid): it cannot be joined across in step")));
            const QRegularExpressionMatch match = expected.match(refusal);
            ASSERT_TRUE(match.hasMatch()) << qPrintable(refusal);
            EXPECT_GT(match.captured(1).toLongLong(), at);
        } else {
            ASSERT_TRUE(made) << ListMediaFactory::describeRefusals(made.refused).toStdString();
            EXPECT_NEAR(lm_ff_time_to_double(made.media->sectionItem()->endTimeInMedia()),
                        2 * kPartSeconds, 0.2);
        }
    }
}

// A clock that drops out every 60 ms of the recording, a thousand times for
// a second and a half: a sound of several frames to a PES packet pauses once
// over two drop-outs, which the pictures' pauses tell apart. Every drop-out
// is joined: the title lasts the minute the file holds, and the disc made
// of it shows it in step.
TEST_F(ClockJumpImportTest, AThousandJumpsAreEachJoinedInStepFromImportToDisc)
{
    constexpr int kLongPart = 30;
    const QString clip = folders.root() + "/a thousand drop-outs.ts";
    ASSERT_TRUE(testsupport::makeJumpingRecording(clip, kLongPart, 0.0, 0.0));
    constexpr qint64 kEvery = 5400;      // 60 ms, at 90 kHz
    constexpr qint64 kDropOut = 135000;  // 1.5 s
    ASSERT_TRUE(testsupport::moveTimes(clip, [](qint64 t) { return t / kEvery * kDropOut; }));
    services->disc->setUseNoMenu(true);
    const auto clips = importSaveReopen(clip, {{0.0, 0.0}});
    ASSERT_EQ(clips.size(), 1);
    EXPECT_NEAR(lm_ff_time_to_double(clips[0]->sectionItem()->endTimeInMedia()), 2 * kLongPart,
                0.2);

    const QString disc = produce(10.0);
    ASSERT_FALSE(disc.isEmpty());
    const discreadback::ReadBack read = discreadback::readBack(disc);
    ASSERT_EQ(read.titleSeconds.size(), 1);
    EXPECT_NEAR(read.titleSeconds[0], 2 * kLongPart, 0.3);
    const QString vob = folders.root() + "/title.vob";
    ASSERT_TRUE(discreadback::extractTitle(disc, 1, vob));
    const testsupport::StepCheck step = testsupport::checkInStep(vob, kLongPart, vob);
    EXPECT_EQ(step.beeps, 2 * kLongPart);
    EXPECT_TRUE(step.faults.isEmpty()) << qPrintable(step.faults.join('\n'));
}

}  // namespace
