// The time left of a production road, as exact as a plain rate allows: a
// table of roads (the ISO road of a film: the encoding through 81 % of the
// bar, then dvdauthor and mkisofs) and the error each allows, and the words
// the window shows for a time.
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

// A road as it goes: the encoding's share done at `t` (0 to 1, over
// `encoding` seconds), then each tool through its range evenly in the
// seconds it takes.
struct Road {
    std::function<double(double)> encoded;
    double encoding = 200.0;
    QList<double> tools{13.0, 5.0};

    double total() const
    {
        double sum = encoding;
        for (double seconds : tools) {
            sum += seconds;
        }
        return sum;
    }

    double shownAt(const QList<Stage>& stages, double t) const
    {
        if (t < encoding) {
            return stages[0].to * encoded(t);
        }
        t -= encoding;
        for (qsizetype i = 0; i < tools.size(); ++i) {
            const Stage& stage = stages[i + 1];
            if (t < tools[i]) {
                return stage.from + (stage.to - stage.from) * t / tools[i];
            }
            t -= tools[i];
        }
        return stages.last().to;
    }

    // What the encoding tells of its own time left, as the converter does:
    // every 2 s, the rate over the last 2 s times what is left; nothing
    // before two estimates, nor after one that saw no progress.
    std::optional<double> encodingLeft(double t) const
    {
        if (t >= encoding || t < 4.0) {
            return std::nullopt;
        }
        const double tick = std::floor(t / 2.0) * 2.0;
        const double gained = encoded(tick) - encoded(tick - 2.0);
        if (gained <= 0.0) {
            return std::nullopt;
        }
        return 2.0 / gained * (1.0 - encoded(tick));
    }
};

// 1 per `seconds`, from 0 to 1.
std::function<double(double)> steady(double seconds)
{
    return [seconds](double t) { return std::min(t / seconds, 1.0); };
}

struct Row {
    const char* name;
    Road road;
    QList<Stage> stages;
    // The largest error allowed, of the true time left.
    double allowed;
    // While the encoding stands still, between these: nothing, or a time left
    // that does not fall; unchecked against the truth until 30 s after.
    double stallFrom = -1.0;
    double stallTo = -1.0;
};

TEST(RemainingTimeEstimate, EachRoadStaysWithinItsAllowedError)
{
    // The encoding's own estimate is up to 2 s old: 2 s in the tools' 18.
    const QList<Row> rows = {
        {"steady, as predicted", {steady(200.0)}, filmIsoStages(), 0.15},
        // A plain rate cannot foresee it: until the encoding slows it shows
        // 61 + 18 s where 121 + 18 are left.
        {"the encoding slows to half its pace at 70 %",
         {[](double t) { return t < 140.0 ? t / 200.0 : std::min(0.7 + (t - 140.0) / 400.0, 1.0); },
          260.0},
         filmIsoStages(),
         0.45},
        // The stall makes the machine look slow: the tools are counted at
        // 1.3 times their prediction.
        {"the encoding stalls for a minute at 40 %",
         {[](double t) { return std::min(t < 80.0 ? t : std::max(t - 60.0, 80.0), 200.0) / 200.0; },
          260.0},
         filmIsoStages(),
         0.45,
         80.0,
         140.0},
        // The encoding took twice its prediction: so do the tools.
        {"a machine twice as slow as the defaults",
         {steady(400.0), 400.0, {26.0, 10.0}},
         filmIsoStages(),
         0.15},
        // They show only once they run: at dvdauthor's start 18 s are
        // counted where 54 are left.
        {"tools three times slower than predicted, the encoding not",
         {steady(200.0), 200.0, {39.0, 15.0}},
         filmIsoStages(),
         0.7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemainingTimeEstimate estimate(row.stages);
        double worst = 0.0;
        std::optional<double> duringStall;
        for (double t = 0.1; t < row.road.total(); t += 0.1) {
            estimate.addSample(t, row.road.shownAt(row.stages, t), row.road.encodingLeft(t));
            const std::optional<double> left = estimate.remainingSeconds();
            const double truth = row.road.total() - t;
            if (t >= row.stallFrom && t < row.stallTo) {
                if (left && duringStall) {
                    EXPECT_GE(*left, *duringStall - 1e-9) << "it fell while stalled, at " << t;
                }
                duringStall = left;
                continue;
            }
            if (t < RemainingTimeEstimate::SettleSeconds || truth < 10.0 ||
                (row.stallTo > 0.0 && t >= row.stallTo && t < row.stallTo + 30.0)) {
                continue;
            }
            ASSERT_TRUE(left) << "nothing known at " << t;
            worst = std::max(worst, std::abs(*left - truth) / truth);
        }
        EXPECT_LE(worst, row.allowed);
    }
}

TEST(RemainingTimeEstimate, NothingIsKnownUntilTheFirstStageHasRunAWhile)
{
    RemainingTimeEstimate estimate(filmIsoStages());
    EXPECT_FALSE(estimate.remainingSeconds());
    estimate.addSample(1.0, 0.004);
    EXPECT_FALSE(estimate.remainingSeconds());
    estimate.addSample(2.5, 0.01);
    EXPECT_TRUE(estimate.remainingSeconds());
}

TEST(RemainingTimeEstimate, ALaterStageWithoutPredictionLeavesTheTimeUnknown)
{
    RemainingTimeEstimate estimate({{0.0, 0.5, -1.0}, {0.5, 1.0, -1.0}});
    estimate.addSample(10.0, 0.1, 40.0);
    EXPECT_FALSE(estimate.remainingSeconds());
    estimate.addSample(11.0, 0.6);
    estimate.addSample(14.0, 0.7);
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
