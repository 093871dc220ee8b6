// The places decoded frames take on the writer's constant-rate timeline:
// each frame the place nearest its time (halfway between two, the earlier),
// gaps repeat the frame before (ten seconds at most), frames behind the
// timeline are dropped, a new piece opens on its own frames, and a held end
// stands up to the place nearest its time.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <vector>

#include "FrameTimeline.h"

namespace {

using lumenta::FramePtr;

constexpr int64_t kRepeat = -1;  // the sink was asked to repeat the last frame

// Records which frame (its pts, the test's mark) took each place.
class RecordingSink final : public lumenta::FrameTimeline::Sink {
public:
    void take(FramePtr frame) override { places.push_back(frame ? frame->pts : kRepeat); }
    int64_t taken() const override { return static_cast<int64_t>(places.size()); }
    std::vector<int64_t> places;
};

struct Frame {
    int64_t mark;
    LMMediaTime time;       // movie time, microseconds
    LMMediaTime realStart;  // the piece's start
};

LMFFItem::Data decoded(const Frame& f)
{
    LMFFItem::Data data;
    data.frame = lumenta::makeFrame();
    data.frame->format = AV_PIX_FMT_GRAY8;
    data.frame->width = 2;
    data.frame->height = 2;
    EXPECT_GE(av_frame_get_buffer(data.frame.get(), 0), 0);
    data.frame->pts = f.mark;
    data.time = f.time;
    data.realStart = f.realStart;
    data.frameDuration = 40000;
    return data;
}

struct PlacementCase {
    const char* name;
    std::vector<Frame> frames;
    LMMediaTime holdUntil;  // < 0: no hold
    std::vector<int64_t> places;
};

class FrameTimelineTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FrameTimelineTest, FramesTakeTheirPlaces)
{
    const PlacementCase& c = GetParam();
    RecordingSink sink;
    lumenta::WriterFailure failure;
    lumenta::FrameTimeline timeline(AVRational{25, 1}, false, sink, failure);
    for (const Frame& f : c.frames) {
        timeline.write(decoded(f));
    }
    if (c.holdUntil >= 0) {
        timeline.hold(c.holdUntil);
    }
    EXPECT_EQ(sink.places, c.places);
    EXPECT_FALSE(failure.failed()) << failure.reason().toStdString();
}

constexpr LMMediaTime kPiece = 5000000;  // a second piece's start in movie time

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTimelineTest,
    ::testing::Values(
        PlacementCase{
            "EachFrameItsPlace", {{0, 0, 0}, {1, 40000, 0}, {2, 80000, 0}}, -1, {0, 1, 2}},
        PlacementCase{"NearestPlace", {{0, 0, 0}, {1, 35000, 0}, {2, 85000, 0}}, -1, {0, 1, 2}},
        // 50 frames a second: the odd ones halfway between two places.
        PlacementCase{"HalfwayTakesTheEarlierPlace",
                      {{0, 0, 0}, {1, 20000, 0}, {2, 40000, 0}, {3, 60000, 0}, {4, 80000, 0}},
                      -1,
                      {0, 2, 4}},
        PlacementCase{
            "GapRepeatsTheFrameBefore", {{0, 0, 0}, {1, 120000, 0}}, -1, {0, kRepeat, kRepeat, 1}},
        PlacementCase{"FrameBehindTheTimelineDropped",
                      {{0, 0, 0}, {1, 40000, 0}, {2, 45000, 0}, {3, 80000, 0}},
                      -1,
                      {0, 1, 3}},
        PlacementCase{"NewPieceOpensOnItsOwnFrame",
                      {{0, 0, 0}, {1, 40000, 0}, {10, kPiece + 120000, kPiece}},
                      -1,
                      {0, 1, 10, 10}},
        PlacementCase{
            "NewPieceOpensOnItsDroppedFrameWhenNearer",
            {{0, 0, 0}, {1, 40000, 0}, {9, kPiece + 56000, kPiece}, {10, kPiece + 120000, kPiece}},
            -1,
            {0, 1, 9, 10}},
        PlacementCase{"DroppedFrameOfAnotherPieceNotShown",
                      {{0, 0, 0}, {1, 40000, 0}, {2, 56000, 0}, {10, kPiece + 120000, kPiece}},
                      -1,
                      {0, 1, 10, 10}},
        PlacementCase{
            "HoldStandsToTheNearestPlace", {{0, 0, 0}, {1, 40000, 0}}, 130000, {0, 1, kRepeat}},
        PlacementCase{"HoldBeforeAnyFrameTakesNothing", {}, 200000, {}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        return std::string(info.param.name);
    });

TEST(FrameTimeline, AGapRepeatsAtMostTenSeconds)
{
    RecordingSink sink;
    lumenta::WriterFailure failure;
    lumenta::FrameTimeline timeline(AVRational{25, 1}, false, sink, failure);
    timeline.write(decoded({0, 0, 0}));
    timeline.write(decoded({1, 60000000, 0}));  // a minute later
    // Placed 1 + 250 places after its start: ten seconds of the frame before.
    ASSERT_EQ(sink.places.size(), 252u);
    EXPECT_EQ(sink.places.front(), 0);
    EXPECT_EQ(sink.places.back(), 1);
    EXPECT_EQ(std::count(sink.places.begin(), sink.places.end(), kRepeat), 250);
}

// Frames whose times fall on places, or halfway between two, as a reader
// gives them: their stream's times rounded to microseconds. Place k shows
// the first frame in (k - 1/2, k + 1/2] places, or repeats the one before
// where none is: every second frame of 50 or 60000/1001 a second, and of
// film on NTSC each frame in turn with a repeat at every fifth place. Also
// where a stream's ticks do not fall on its frames (59.94 frames a second
// in milliseconds, film in 90 kHz), and where they are its frames.
TEST(FrameTimeline, FramesWhoseTimesFallOnPlacesTakeThem)
{
    struct Case {
        const char* name;
        AVRational sourceRate;
        AVRational timeBase;  // of the source's stream
        AVRational outputRate;
    };
    const Case cases[] = {
        {"50p on PAL", {50, 1}, {1, 12800}, {25, 1}},
        {"50p on PAL, 90 kHz", {50, 1}, {1, 90000}, {25, 1}},
        {"59.94p on NTSC", {60000, 1001}, {1, 60000}, {30000, 1001}},
        {"59.94p on NTSC, milliseconds", {60000, 1001}, {1, 1000}, {30000, 1001}},
        {"23.976 film on NTSC", {24000, 1001}, {1, 24000}, {30000, 1001}},
        {"23.976 film on NTSC, 90 kHz", {24000, 1001}, {1, 90000}, {30000, 1001}},
        {"25p on PAL", {25, 1}, {1, 12800}, {25, 1}},
        // A time base of whole frames (AVI's): times exact, ticks coarse.
        {"29.97 in frames on NTSC", {30000, 1001}, {1001, 30000}, {30000, 1001}},
        {"50p in frames on PAL", {50, 1}, {1, 50}, {25, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        lumenta::WriterFailure failure;
        lumenta::FrameTimeline timeline(c.outputRate, false, sink, failure);
        const AVRational frame = av_inv_q(c.sourceRate);
        constexpr int kFrames = 300;
        for (int n = 0; n < kFrames; ++n) {
            LMFFItem::Data data = decoded({n, 0, 0});
            const int64_t ticks = av_rescale_q(n, frame, c.timeBase);
            data.time = av_rescale_q(ticks, c.timeBase, AVRational{1, AV_TIME_BASE});
            data.timeBase = c.timeBase;
            data.frameDuration = av_rescale_q(1, frame, AVRational{1, AV_TIME_BASE});
            timeline.write(data);
        }
        // Frame n lies in (k - 1/2, k + 1/2] places where
        // (2k - 1) a d < 2 n b c <= (2k + 1) a d, the source's rate a/b and
        // the output's c/d.
        const int64_t a = c.sourceRate.num;
        const int64_t b = c.sourceRate.den;
        const int64_t cc = c.outputRate.num;
        const int64_t d = c.outputRate.den;
        QStringList faults;
        int64_t due = kRepeat;
        for (int64_t k = 0; k < static_cast<int64_t>(sink.places.size()); ++k) {
            const int64_t first = k == 0 ? 0 : ((2 * k - 1) * a * d) / (2 * b * cc) + 1;
            const bool inside = 2 * first * b * cc <= (2 * k + 1) * a * d;
            due = inside ? first : kRepeat;
            if (sink.places[k] != due) {
                faults
                    << QStringLiteral("place %1: %2, not %3").arg(k).arg(sink.places[k]).arg(due);
            }
        }
        EXPECT_EQ(faults.join(QStringLiteral("; ")).toStdString(), "");
        // To the end: the last frame, or the one before it where the last
        // is halfway between two places.
        EXPECT_GE(sink.places.back(), kFrames - 2);
    }
}

}  // namespace
