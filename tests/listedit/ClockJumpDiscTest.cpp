// A recording whose clock jumps forward part way: a DVB drop-out of two
// seconds, a recorder's cut of a minute. What the file holds is ten seconds
// of pictures and sound, and the title is made of them, joined across the
// jump as players show it: it lasts ten seconds, its picture and sound stay
// in step after the jump, and no video unit of the disc lasts past the
// second a DVD allows. The disc is made the way the program makes it, in
// pieces, one of which starts after the jump.
#include <gtest/gtest.h>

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

}  // namespace
