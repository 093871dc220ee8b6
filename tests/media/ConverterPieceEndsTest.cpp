// When the pieces of a title encoded side by side end: the waiting pieces
// take the places as they are freed, and a place freed when none waits
// speeds up the pieces left, by half its pace, shared by their paces and
// bounded for each; a piece's own pace counts more as it runs.

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

#include "media/ConverterPieceEnds.h"

namespace {

using Running = ConverterPieceEnds::Running;
using Waiting = ConverterPieceEnds::Waiting;
using End = ConverterPieceEnds::End;

struct EndsCase {
    const char* name;
    QList<Running> running;
    QList<Waiting> waiting;
    int places;
    double waitingPace;
    QList<End> expected;  // in the order they end
};

TEST(ConverterPieceEnds, PiecesEndAtTheirPacesAndTheFreedPlacesSpeedUpThoseLeft)
{
    ASSERT_EQ(ConverterPieceEnds::FreedPaceShare, 0.5);
    ASSERT_EQ(ConverterPieceEnds::MaximumSpeedUp, 1.5);
    const EndsCase cases[] = {
        {"one piece at its pace", {{0, 10.0, 2.0}}, {}, 1, 0.0, {{5.0, 0}}},
        {"the piece left takes half the freed pace",
         {{0, 10.0, 1.0}, {1, 20.0, 1.0}},
         {},
         2,
         0.0,
         {{10.0, 0}, {10.0 + 10.0 / 1.5, 1}}},
        // At 5 s the second goes at 1.25 and the third at 3.75; when the
        // third ends at 9 s, the second would go at 3.125 but stops at 1.5.
        {"shared by their paces, each bounded",
         {{0, 10.0, 2.0}, {1, 30.0, 1.0}, {2, 30.0, 3.0}},
         {},
         3,
         0.0,
         {{5.0, 0}, {9.0, 2}, {9.0 + 20.0 / 1.5, 1}}},
        {"a waiting piece takes the freed place, and passes nothing on",
         {{0, 10.0, 1.0}, {1, 20.0, 1.0}},
         {{2, 15.0}},
         2,
         1.0,
         {{10.0, 0}, {20.0, 1}, {20.0 + 5.0 / 1.5, 2}}},
        {"a place no piece holds is taken at once",
         {{0, 10.0, 1.0}},
         {{1, 5.0}},
         2,
         1.0,
         {{5.0, 1}, {5.0 + 5.0 / 1.5, 0}}},
        {"waiting pieces take the places in their order",
         {},
         {{1, 5.0}, {2, 5.0}},
         1,
         2.0,
         {{2.5, 1}, {5.0, 2}}},
        {"a piece without a pace, or with nothing left, ends now",
         {{0, 10.0, 0.0},
          {1, 0.0, 1.0},
          {2, 10.0, std::numeric_limits<double>::quiet_NaN()},
          {3, 10.0, 1.0}},
         {},
         4,
         0.0,
         {{0.0, 0}, {0.0, 1}, {0.0, 2}, {10.0, 3}}},
    };
    for (const EndsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QList<End>> ends =
            ConverterPieceEnds::of(c.running, c.waiting, c.places, c.waitingPace);
        ASSERT_TRUE(ends);
        ASSERT_EQ(ends->size(), c.expected.size());
        for (qsizetype i = 0; i < ends->size(); ++i) {
            EXPECT_EQ((*ends)[i].index, c.expected[i].index) << "end " << i;
            EXPECT_NEAR((*ends)[i].seconds, c.expected[i].seconds, 1e-9) << "end " << i;
        }
    }
}

// A piece that began at 0.8 title seconds a second among pieces at 1.2:
// the title's pace until it has run 5 s, then its own more and more, in full
// from 30 s on.
TEST(ConverterPieceEnds, APiecesOwnPaceCountsAsItRuns)
{
    ASSERT_EQ(ConverterPieceEnds::SettleSeconds, 5.0);
    ASSERT_EQ(ConverterPieceEnds::TrustSeconds, 30.0);
    const struct {
        double seconds;
        double expected;
    } cases[] = {{0.0, 1.2},  {4.9, 1.2},  {6.0, 0.8 * 0.2 + 1.2 * 0.8},
                 {15.0, 1.0}, {30.0, 0.8}, {600.0, 0.8}};
    for (const auto& c : cases) {
        EXPECT_NEAR(ConverterPieceEnds::paceOf(0.8, c.seconds, 1.2), c.expected, 1e-12)
            << c.seconds << " s run";
    }
}

// The title's pace through a round of pieces: the ended ones over their
// whole runs, and those that have run 5 s, weighed by the seconds run.
TEST(ConverterPieceEnds, TheTitlesPaceKeepsThePiecesThatEndedAndThoseSettled)
{
    using Run = ConverterPieceEnds::Run;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        QList<Run> runs;
        double expected;
    } cases[] = {
        {"none has a pace", {}, 0.0},
        {"all just began: theirs, by the seconds run", {{3.0, 1.0}, {1.5, 2.0}}, 2.0},
        {"those settled alone", {{2.0, 10.0}, {4.0, 30.0}, {1.0, 4.0}}, 3.5},
        // The round that begins as the first ends: its start-up is not the
        // title's pace.
        {"an ended piece before those just begun", {{3.6, 100.0, true}, {2.9, 3.0}}, 3.6},
        {"ended and settled, by the seconds run",
         {{3.0, 100.0, true}, {4.0, 50.0}, {1.0, 1.0}},
         (3.0 * 100.0 + 4.0 * 50.0) / 150.0},
        {"an ended piece however short its run", {{2.0, 1.0, true}, {5.0, 4.0}}, 2.0},
        {"no pace or no run counts for nothing",
         {{0.0, 10.0, true}, {nan, 10.0}, {3.0, 0.0, true}, {2.0, 10.0}},
         2.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ConverterPieceEnds::titlePaceOf(c.runs), c.expected, 1e-12) << c.name;
    }
}

TEST(ConverterPieceEnds, WaitingPiecesWithoutAPaceTellNoEnd)
{
    for (const double pace : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(ConverterPieceEnds::of({{0, 10.0, 1.0}}, {{1, 5.0}}, 2, pace)) << pace;
    }
    // With none waiting, their pace is not needed.
    EXPECT_TRUE(ConverterPieceEnds::of({{0, 10.0, 1.0}}, {}, 2, 0.0));
}

}  // namespace
