// The time left of a production road, as exact as a plain rate allows: a
// table of roads (the ISO road of a film: the encoding through 81 % of the
// bar, then dvdauthor and mkisofs) and the error each allows, never "less
// than a minute" while more than two are left; the shares a road measures
// and those no road can have; and the words the window shows for a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "shell/core/RemainingTimeEstimate.h"

namespace {

using Stage = RemainingTimeEstimate::Stage;

// The stages of the film's ISO road, predicted at `encoding`, 13 and 5 s.
QList<Stage> filmIsoStages(double encoding = 200.0)
{
    return {{0.0, 0.81, encoding}, {0.81, 0.9, 13.0}, {0.9, 1.0, 5.0}};
}

// A road as it goes: the bar moves evenly through each leg, reaching its
// `to` in its `seconds` (a leg that stays stands still).
struct Leg {
    double seconds;
    double to;
};

struct Road {
    QList<Leg> legs;

    double total() const
    {
        double sum = 0.0;
        for (const Leg& leg : legs) {
            sum += leg.seconds;
        }
        return sum;
    }

    double shownAt(double t) const
    {
        double from = 0.0;
        for (const Leg& leg : legs) {
            if (t < leg.seconds) {
                return from + (leg.to - from) * t / leg.seconds;
            }
            t -= leg.seconds;
            from = leg.to;
        }
        return from;
    }
};

// The film's ISO road: the encoding in `encoding` seconds, dvdauthor in
// `authoring`, mkisofs in `imaging`, each at an even pace.
QList<Leg> filmIso(double encoding, double authoring = 13.0, double imaging = 5.0)
{
    return {{encoding, 0.81}, {authoring, 0.9}, {imaging, 1.0}};
}

// The stages of the film's ISO road on its first run, as the road tells
// them: the encoding predicted at `encoding`, the tools by the bytes they
// write (the disc's, and the image a little more).
QList<Stage> firstRunIsoStages(double encoding = 51.0)
{
    constexpr double disc = 0.85e9;
    return {{0.0, 0.81, encoding, false, disc},
            {0.81, 0.9, -1.0, false, disc},
            {0.9, 1.0, -1.0, false, disc * 1.01}};
}

// The window's one stage when a road tells none (the burn of an image).
const QList<Stage> wholeBar = {{0.0, 0.99, -1.0}};

struct Row {
    const char* name;
    Road road;
    QList<Stage> stages;
    // The largest error allowed, of the true time left (of 10 s when less
    // are left).
    double allowed;
    // Between these (the road's seconds) nothing is shown.
    double quietFrom = -1.0;
    double quietTo = -1.0;
    // A time left is shown at each of these.
    QList<double> shownAt = {};
    // A road of the same stages made before it, whose stages' measured
    // shares predict its later stages.
    Road previous = {};
};

// The stages of a family's ISO road of 12 minutes of video (0.85 GB),
// predicted by the stated defaults.
QList<Stage> familyIsoStages()
{
    return {{0.0, 0.81, 51.0}, {0.81, 0.9, 2.55}, {0.9, 1.0, 1.7}};
}

// `stages` predicted by what their stages took on `road`, driven to its end.
QList<Stage> predictedAfter(const Road& road, const QList<Stage>& stages)
{
    RemainingTimeEstimate estimate(stages);
    for (int tick = 1; tick < qRound(road.total() * 10.0); ++tick) {
        estimate.addSample(tick / 10.0, road.shownAt(tick / 10.0));
    }
    return RemainingTimeEstimate::predictedByShares(stages, estimate.stageShares());
}

// The window's time left, sampled every 0.1 s on the test's own clock, as
// each road goes: it never grows while the bar stands still, shows nothing
// once it has stood still or crawled a few seconds (and until its pace is
// measured again), never says "less than a minute" while more than two are
// left, and stays within the row's error of the true time left.
TEST(RemainingTimeEstimate, EachRoadStaysWithinItsAllowedError)
{
    const QList<Row> rows = {
        {"steady, as predicted", {filmIso(200.0)}, filmIsoStages(), 0.15, -1, -1, {20, 100, 205}},
        // A plain rate cannot foresee it: until the encoding slows it shows
        // 61 + 18 s where 121 + 18 are left.
        {"the encoding slows to half its pace at 70 %",
         {{{140.0, 0.567}, {120.0, 0.81}, {13.0, 0.9}, {5.0, 1.0}}},
         filmIsoStages(),
         0.45},
        // Before it, the minute to come is not foreseen.
        {"the encoding stalls for a minute at 40 %",
         {{{80.0, 0.324}, {60.0, 0.324}, {120.0, 0.81}, {13.0, 0.9}, {5.0, 1.0}}},
         filmIsoStages(),
         0.45,
         85.0,
         140.0,
         {70, 150, 250}},
        // The encoding took twice its prediction: so do the tools.
        {"a machine twice as slow as the defaults",
         {filmIso(400.0, 26.0, 10.0)},
         filmIsoStages(),
         0.15},
        // They show only once they run: at dvdauthor's start 18 s are
        // counted where 54 are left.
        {"tools three times slower than predicted, the encoding not",
         {filmIso(200.0, 39.0, 15.0)},
         filmIsoStages(),
         0.7},
        // Before it, its 43 s are not foreseen.
        {"the bar stands at 68 % for 43 s",
         {{{136.0, 0.68}, {43.0, 0.68}, {62.0, 0.99}}},
         wholeBar,
         0.45,
         141.0,
         179.0,
         {100, 190}},
        {"the bar crawls at 68 % for 43 s, at a twentieth of its pace",
         {{{136.0, 0.68}, {43.0, 0.68 + 0.005 * 43.0 / 20.0}, {60.0, 0.99}}},
         wholeBar,
         0.45,
         141.0,
         179.0,
         {100, 205}},
        // The first seconds are no guess of the rest; the tools take the
        // encoding's 35 s over its 30 predicted.
        {"a slow start",
         {{{4.0, 0.02}, {31.0, 0.81}, {15.0, 0.9}, {6.0, 1.0}}},
         filmIsoStages(30.0),
         0.35,
         -1,
         -1,
         {10, 30}},
        // A plain rate cannot foresee a speed-up: as it begins, three times
        // the time left is shown, and less after.
        {"a fast finish, three times the pace over the last 40 %",
         {{{120.0, 0.6}, {26.0, 0.99}}},
         wholeBar,
         2.0 + 1e-6,
         -1,
         -1,
         {60, 130}},
        // On a busy machine dvdauthor's bar crawls from 81 % to 86 % for two
        // minutes and the image ends without moving it; the defaults
        // counted 11 s for both. After a road like it, their share of the
        // encoding's time is known.
        {"a family's disc on a busy machine, after one like it",
         {{{150.0, 0.81}, {115.0, 0.86}, {12.0, 0.86}}},
         familyIsoStages(),
         0.15,
         -1,
         -1,
         {121, 200, 270},
         {{{140.0, 0.81}, {110.0, 0.86}, {10.0, 0.86}}}},
        // Its tools take 65 % of the encoding's time where they took 75 %
        // on the road before: as they end it counts 16 s where 10 are left,
        // never twice the truth.
        {"a road of 98.7 s whose tools take 40 % of it, after one like it",
         {{{60.0, 0.81}, {30.0, 0.9}, {8.7, 1.0}}},
         {{0.0, 0.81, 20.0}, {0.81, 0.9, 1.0}, {0.9, 1.0, 0.7}},
         1.0,
         -1,
         -1,
         {6, 60, 95},
         {{{55.0, 0.81}, {33.0, 0.9}, {8.0, 1.0}}}},
        // The first road of a run, nothing measured: the tools are counted
        // at the rate the encoding wrote the disc's bytes, 2 x 140 s as it
        // ends, where dvdauthor crawls for two minutes and the image takes
        // one and a half: 211 s. As dvdauthor's crawl ends, its pace counts
        // 96 s for the second it takes, and the image 140 s for its 90.
        {"the first ISO of a run on a busy machine",
         {{{140.0, 0.81}, {120.0, 0.86}, {1.0, 0.9}, {90.0, 1.0}}},
         firstRunIsoStages(),
         1.65,
         -1,
         -1,
         {100, 145, 200, 300}},
        // Quiet, the tools write the disc at ten times the encoding's rate:
        // counted at its rate they are foreseen too long, never too short,
        // until they run: as dvdauthor starts, 400 s where 20 are left; its
        // own pace, then its rate for the image, tell the truth.
        {"the first ISO of a run on a quiet machine",
         {filmIso(200.0, 13.0, 7.0)},
         firstRunIsoStages(200.0),
         20.0,
         -1,
         -1,
         {20, 100, 205}},
        // dvdauthor stands still, then writes its files at once: nothing is
        // shown until its pace is measured again, by when it has ended.
        {"dvdauthor stands still for 35 s, then runs in 1.5 s",
         {{{35.0, 0.81}, {35.0, 0.81}, {1.5, 0.9}, {3.0, 1.0}}},
         filmIsoStages(35.0),
         0.7,
         40.0,
         71.5,
         {20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemainingTimeEstimate estimate(
            row.previous.legs.isEmpty() ? row.stages : predictedAfter(row.previous, row.stages));
        double worst = 0.0;
        double worstAt = 0.0;
        std::optional<double> before;
        QList<double> shownAt = row.shownAt;
        // The first sample that breaks each rule.
        std::optional<double> grew, shownWhileStill, missing, tooSoon;
        for (int tick = 1; tick < qRound(row.road.total() * 10.0); ++tick) {
            const double t = tick / 10.0;
            const double shown = row.road.shownAt(t);
            estimate.addSample(t, shown);
            const std::optional<double> left = estimate.remainingSeconds();
            if (left && before && *left > *before + 1e-9 && shown == row.road.shownAt(t - 0.1)) {
                grew = grew.value_or(t);
            }
            before = left;
            if (!shownAt.isEmpty() && t >= shownAt.first() - 1e-9) {
                missing = left ? missing : missing.value_or(t);
                shownAt.removeFirst();
            }
            if (t >= row.quietFrom && t < row.quietTo) {
                shownWhileStill = left ? shownWhileStill.value_or(t) : shownWhileStill;
                continue;
            }
            if (!left) {
                continue;
            }
            const double truth = row.road.total() - t;
            if (truth > 120.0 && RemainingTimeEstimate::textFor(*left) ==
                                     QStringLiteral("less than a minute left")) {
                tooSoon = tooSoon.value_or(t);
            }
            const double error = std::abs(*left - truth) / std::max(truth, 10.0);
            if (error > worst) {
                worst = error;
                worstAt = t;
            }
        }
        EXPECT_FALSE(grew) << "it grew while the bar stood still, at " << *grew;
        EXPECT_FALSE(shownWhileStill)
            << "a time shown while the bar stood still, at " << *shownWhileStill;
        EXPECT_FALSE(missing) << "nothing shown at " << *missing;
        EXPECT_FALSE(tooSoon) << "less than a minute shown with more than two left, at "
                              << *tooSoon;
        EXPECT_LE(worst, row.allowed) << "at " << worstAt;
    }
}

// What a road measures are shares of its time, and a road after it predicts
// its later stages by them; shares no road can have predict nothing.
TEST(RemainingTimeEstimate, SharesNoRoadCanHavePredictNothing)
{
    const QList<Stage> stages = filmIsoStages(100.0);
    const QList<double> measured = [&] {
        RemainingTimeEstimate estimate(stages);
        const Road road{filmIso(200.0, 40.0, 10.0)};
        for (int tick = 1; tick < qRound(road.total() * 10.0); ++tick) {
            estimate.addSample(tick / 10.0, road.shownAt(tick / 10.0));
        }
        return estimate.stageShares();
    }();
    ASSERT_EQ(measured.size(), 3);
    EXPECT_NEAR(measured[0], 0.8, 1e-3);
    EXPECT_NEAR(measured[1], 0.16, 1e-3);
    EXPECT_TRUE(RemainingTimeEstimate::areShares(measured, 3));
    const QList<Stage> predicted = RemainingTimeEstimate::predictedByShares(stages, measured);
    EXPECT_TRUE(predicted[1].measured);
    EXPECT_NEAR(predicted[1].predictedSeconds, 20.0, 0.1);
    EXPECT_NEAR(predicted[2].predictedSeconds, 5.0, 0.1);

    const struct {
        const char* name;
        QList<double> shares;
    } none[] = {
        {"a share of 1000", {1.0, 1000.0, 0.07}},
        {"a share above 1", {0.5, 1.5, -1.0}},
        {"a negative share", {0.8, -0.1, 0.3}},
        {"not a number", {0.8, qQNaN(), 0.2}},
        {"infinite", {0.8, qInf(), 0.2}},
        {"a first stage that took nothing", {0.0, 0.5, 0.5}},
        {"not summing to the whole road", {0.5, 0.2, 0.1}},
        {"a share too few", {0.8, 0.2}},
        {"a share too many", {0.7, 0.2, 0.05, 0.05}},
    };
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RemainingTimeEstimate::areShares(c.shares, stages.size()));
        const QList<Stage> kept = RemainingTimeEstimate::predictedByShares(stages, c.shares);
        for (qsizetype i = 0; i < stages.size(); ++i) {
            EXPECT_EQ(kept[i].predictedSeconds, stages[i].predictedSeconds);
            EXPECT_FALSE(kept[i].measured);
        }
    }
}

TEST(RemainingTimeEstimate, NothingIsKnownUntilTheFirstStageHasRunAWhile)
{
    RemainingTimeEstimate estimate(filmIsoStages());
    EXPECT_FALSE(estimate.remainingSeconds());
    estimate.addSample(1.0, 0.004);
    EXPECT_FALSE(estimate.remainingSeconds());
    // Too little done.
    estimate.addSample(2.5, 0.01);
    EXPECT_FALSE(estimate.remainingSeconds());
    estimate.addSample(3.0, 0.05);
    EXPECT_TRUE(estimate.remainingSeconds());
}

TEST(RemainingTimeEstimate, ALaterStageWithoutPredictionLeavesTheTimeUnknown)
{
    RemainingTimeEstimate estimate({{0.0, 0.5, -1.0}, {0.5, 1.0, -1.0}});
    estimate.addSample(10.0, 0.1);
    EXPECT_FALSE(estimate.remainingSeconds());
    for (double t = 11.0; t <= 14.0; t += 0.5) {
        estimate.addSample(t, 0.6 + (t - 11.0) / 30.0);
    }
    ASSERT_TRUE(estimate.remainingSeconds());
    EXPECT_NEAR(*estimate.remainingSeconds(), 0.3 / (0.1 / 3.0), 1e-9);
}

TEST(RemainingTimeEstimate, TheWordsAreRounded)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "less than a minute left"},
        {59.0, "less than a minute left"},
        {60.0, "about a minute left"},
        {89.0, "about a minute left"},
        {91.0, "about 2 minutes left"},
        {250.0, "about 4 minutes left"},
        {59.0 * 60.0, "about 59 minutes left"},
        {59.6 * 60.0, "about 1 hour left"},
        {83.0 * 60.0, "about 1 hour 25 minutes left"},
        {121.0 * 60.0, "about 2 hours left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemainingTimeEstimate::textFor(c.seconds), QString(c.text)) << c.seconds;
    }
}

}  // namespace
