// The places decoded frames take on the writer's constant-rate timeline:
// gaps repeat the frame before (ten seconds at most), frames behind the
// timeline are dropped, a new piece opens on its own frames, and a held end
// stands up to the place nearest its time.
#include <gtest/gtest.h>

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

}  // namespace
