// The key frames a stream's chapters ask for: each chapter's frame opens a
// group of its own, the encoder never has to add a key frame of its own
// before it, and on a DVD a video unit (which starts only at a key frame at
// least 0.4 s after the unit before) starts at every chapter far enough from
// the one before.
#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <vector>

#include "KeyFramePlan.h"

namespace {

struct PlanCase {
    const char* name;
    int gopSize;
    AVRational rate;
    bool dvd;
    QList<LMMediaTime> times;       // in microseconds
    std::vector<int64_t> chapters;  // the frames they fall on
};

std::vector<int64_t> sortedKeys(const lumenta::KeyFramePlan& plan)
{
    std::vector<int64_t> keys(plan.keyFrames().begin(), plan.keyFrames().end());
    std::sort(keys.begin(), keys.end());
    return keys;
}

class KeyFramePlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(KeyFramePlanTest, ChaptersOpenGroupsTheEncoderNeverSplits)
{
    const PlanCase& c = GetParam();
    lumenta::KeyFramePlan plan;
    plan.setTimes(c.times, c.rate);
    plan.plan(c.gopSize, c.rate, c.dvd);
    const std::vector<int64_t> keys = sortedKeys(plan);

    for (const int64_t chapter : c.chapters) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), chapter), keys.end()) << chapter;
        // The picture shown before it belongs to the group before.
        EXPECT_EQ(plan.pictureTypeAt(chapter), AV_PICTURE_TYPE_I) << chapter;
        if (std::find(keys.begin(), keys.end(), chapter - 1) == keys.end()) {
            EXPECT_EQ(plan.pictureTypeAt(chapter - 1), AV_PICTURE_TYPE_P) << chapter;
        }
    }
    // Up to the last chapter, no stretch is long enough for the encoder to
    // put a key frame of its own into it.
    int64_t before = 0;
    for (const int64_t key : keys) {
        EXPECT_LE(key - before, c.gopSize - 2) << "after " << before;
        before = key;
    }
    if (!c.dvd) {
        return;
    }
    // The units the DVD multiplexer starts: at the first key frame 0.4 s or
    // more after the unit before. Every chapter 0.4 s or more after the one
    // before starts one.
    const int64_t minimum = av_rescale_rnd(4, c.rate.num, int64_t(c.rate.den) * 10, AV_ROUND_UP);
    std::vector<int64_t> units{0};
    for (const int64_t key : keys) {
        if (key - units.back() >= minimum) {
            units.push_back(key);
        }
    }
    int64_t previous = 0;
    for (const int64_t chapter : c.chapters) {
        if (chapter - previous >= minimum) {
            EXPECT_NE(std::find(units.begin(), units.end(), chapter), units.end()) << chapter;
        }
        previous = chapter;
    }
}

TEST(KeyFramePlan, FramesAwayFromChaptersAreTheEncodersChoice)
{
    lumenta::KeyFramePlan plan;
    plan.setTimes({0, 2000000}, AVRational{25, 1});
    plan.plan(14, AVRational{25, 1}, true);
    // A time at the start asks for nothing: the first frame opens anyway.
    EXPECT_EQ(sortedKeys(plan), (std::vector<int64_t>{12, 24, 36, 43, 50}));
    EXPECT_EQ(plan.pictureTypeAt(0), AV_PICTURE_TYPE_NONE);
    EXPECT_EQ(plan.pictureTypeAt(51), AV_PICTURE_TYPE_NONE);
    EXPECT_EQ(plan.pictureTypeAt(42), AV_PICTURE_TYPE_NONE);
}

TEST(KeyFramePlan, DvdGroupsStayWithinTheFramesAllowed)
{
    // PAL allows 15 frames a group, NTSC 18; an odd size grows by one.
    EXPECT_EQ(lumenta::KeyFramePlan::dvdGroupFrames(25, 1), 14);
    EXPECT_EQ(lumenta::KeyFramePlan::dvdGroupFrames(30000, 1001), 18);
}

const AVRational kPal{25, 1};
const AVRational kNtsc{30000, 1001};

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFramePlanTest,
    ::testing::Values(PlanCase{"PalOneChapter", 14, kPal, true, {2000000}, {50}},
                      PlanCase{"PalChapterJustPastAGroup", 14, kPal, true, {560000}, {14}},
                      PlanCase{"PalChapterWithinTheFirstGroup", 14, kPal, true, {200000}, {5}},
                      PlanCase{"PalChaptersCloseTogether",
                               14,
                               kPal,
                               true,
                               {4000000, 4200000, 9000000},
                               {100, 105, 225}},
                      PlanCase{
                          "PalUnsortedChapters", 14, kPal, true, {9000000, 4000000}, {100, 225}},
                      PlanCase{"NtscChapters", 18, kNtsc, true, {1001000, 61061000}, {30, 1830}},
                      PlanCase{"OtherContainer", 12, kPal, false, {3000000, 3040000}, {75, 76}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

}  // namespace
