// The time left of a production road from the progress its window shows:
// each stage at its own pace, later stages by their predicted seconds, and
// nothing told before the first stage has run a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "shell/core/RemainingTimeEstimate.h"

namespace {

using Stage = RemainingTimeEstimate::Stage;

// A road whose stages move through their ranges at even paces: `seconds[i]`
// for stage i, and the progress it shows at `t`.
struct EvenRoad {
    QList<Stage> stages;
    QList<double> seconds;

    double total() const
    {
        double sum = 0.0;
        for (double s : seconds) {
            sum += s;
        }
        return sum;
    }

    double shownAt(double t) const
    {
        for (qsizetype i = 0; i < stages.size(); ++i) {
            if (t < seconds[i]) {
                return stages[i].from + (stages[i].to - stages[i].from) * t / seconds[i];
            }
            t -= seconds[i];
        }
        return stages.last().to;
    }
};

// The worst error of the time left estimated by `stages` over a road of
// `total` seconds that shows `shownAt(t)` and whose running step tells
// `ownLeft(t)`, against the truth, sampled every 0.1 s from `after` seconds
// on, while the truth is at least `least` seconds.
double worstErrorOf(
    const QList<Stage>& stages, double total, const std::function<double(double)>& shownAt,
    const std::function<std::optional<double>(double)>& ownLeft, double after, double least,
    const std::function<std::optional<double>(double)>& nextShareLeft = [](double) {
        return std::nullopt;
    })
{
    RemainingTimeEstimate estimate(stages);
    double worst = 0.0;
    for (double t = 0.1; t < total; t += 0.1) {
        estimate.addSample(t, shownAt(t), ownLeft(t), nextShareLeft(t));
        const double truth = total - t;
        if (t < after || truth < least) {
            continue;
        }
        const std::optional<double> left = estimate.remainingSeconds();
        if (!left) {
            return 1e9;
        }
        worst = std::max(worst, std::abs(*left - truth) / truth);
    }
    return worst;
}

// The same for an even road whose steps tell nothing of their own, estimated
// by `stages` (the road's own when empty).
double worstError(const EvenRoad& road, double after, double least, const QList<Stage>& stages = {})
{
    return worstErrorOf(
        stages.isEmpty() ? road.stages : stages, road.total(),
        [&](double t) { return road.shownAt(t); }, [](double) { return std::nullopt; }, after,
        least);
}

// The ISO road of a film: the encoding takes most of the time through 81 %
// of the bar; dvdauthor and mkisofs go through their 19 % in seconds.
EvenRoad filmIsoRoad(double authorPredicted, double imagePredicted)
{
    return {{{0.0, 0.81, -1.0}, {0.81, 0.882, authorPredicted}, {0.9, 0.998, imagePredicted}},
            {216.0, 13.0, 4.0}};
}

TEST(RemainingTimeEstimate, EachStageGoesAtItsOwnPaceNotTheBars)
{
    // With the tools predicted right, the time left holds within 2 % from
    // the first minute on, where the bar's pace would be a quarter off.
    EXPECT_LT(worstError(filmIsoRoad(13.0, 4.0), 60.0, 1.0), 0.02);
    // Predictions off by a fifth move it little while the encoding runs.
    EXPECT_LT(worstError(filmIsoRoad(15.6, 4.8), 60.0, 20.0), 0.2);
    // The bar's own pace, for comparison: one stage over the whole bar.
    EXPECT_GT(worstError(filmIsoRoad(13.0, 4.0), 60.0, 20.0, {{0.0, 0.998, -1.0}}), 0.2);
}

// When the machine slows down halfway through the encoding, the time left
// follows the later half of the stage, not its average since the start.
TEST(RemainingTimeEstimate, AChangeOfPaceShowsThroughTheStagesLaterHalf)
{
    RemainingTimeEstimate estimate({{0.0, 0.81, -1.0}});
    for (double t = 0.1; t <= 200.0; t += 0.1) {
        estimate.addSample(t, t <= 100.0 ? 0.004 * t : 0.4 + 0.002 * (t - 100.0));
    }
    ASSERT_TRUE(estimate.remainingSeconds());
    EXPECT_NEAR(*estimate.remainingSeconds(), (0.81 - 0.6) / 0.002, 1.0);
}

TEST(RemainingTimeEstimate, AStageRunTooShortlyToTellTakesItsPrediction)
{
    const EvenRoad road = filmIsoRoad(13.0, 4.0);
    RemainingTimeEstimate estimate(road.stages);
    // Nothing is told before the encoding has run two seconds.
    estimate.addSample(1.0, road.shownAt(1.0));
    EXPECT_FALSE(estimate.remainingSeconds());
    estimate.addSample(100.0, road.shownAt(100.0));
    ASSERT_TRUE(estimate.remainingSeconds());
    EXPECT_NEAR(*estimate.remainingSeconds(), 233.0 - 100.0, 0.5);
    // dvdauthor begins at 216 s (after the sample at 215.9 s); 1.1 s in, it
    // has not settled: its prediction less the time it ran, and mkisofs's.
    estimate.addSample(215.9, road.shownAt(215.9));
    estimate.addSample(216.0, road.shownAt(216.0));
    estimate.addSample(217.0, 0.81);  // not moved yet
    ASSERT_TRUE(estimate.remainingSeconds());
    EXPECT_NEAR(*estimate.remainingSeconds(), 13.0 - 1.1 + 4.0, 1e-6);
    // A stage that stalls past its prediction counts 0 for itself, and the
    // next is stretched as much as it has run over its own.
    estimate.addSample(240.0, 0.81);
    ASSERT_TRUE(estimate.remainingSeconds());
    EXPECT_NEAR(*estimate.remainingSeconds(), 4.0 * (240.0 - 215.9) / 13.0, 1e-6);
}

// The bar of a film's ISO road whose dvdauthor did `doneBefore` of its work
// beside the encoding (`render` seconds) and the rest in `author` seconds
// after it, before mkisofs's `image` seconds.
std::function<double(double)> partWayShown(double render, double doneBefore, double author,
                                           double image)
{
    return [=](double t) {
        if (t < render) {
            return 0.81 * t / render;
        }
        if (t < render + author) {
            return 0.81 + 0.072 * (doneBefore + (1.0 - doneBefore) * (t - render) / author);
        }
        return 0.9 + 0.098 * (t - render - author) / image;
    };
}

// dvdauthor on a full disc goes through the first third of its range in two
// seconds (its title comes out of the page cache, its VOBs go into it) and
// then at the disk's pace; its prediction holds the time left within a fifth
// of the truth from its start, where its first pace alone would tell half.
TEST(RemainingTimeEstimate, AToolsFastStartDoesNotHideItsTime)
{
    const QList<Stage> stages{{0.0, 0.81, -1.0}, {0.81, 0.882, 18.5}, {0.9, 0.998, 17.0}};
    const double render = 240.0;
    const double author = 17.0;
    const double image = 16.0;
    const auto shownAt = [&](double t) {
        if (t < render) {
            return 0.81 * t / render;
        }
        if (t < render + author) {
            const double in = t - render;
            const double done =
                in < 2.0 ? 0.35 * in / 2.0 : 0.35 + 0.65 * (in - 2.0) / (author - 2.0);
            return 0.81 + 0.072 * done;
        }
        return 0.9 + 0.098 * (t - render - author) / image;
    };
    const double total = render + author + image;
    const auto worstOf = [&](RemainingTimeEstimate estimate) {
        double worst = 0.0;
        for (double t = 0.1; t < total; t += 0.1) {
            estimate.addSample(t, shownAt(t));
            const double truth = total - t;
            if (t < render || truth < 10.0) {
                continue;
            }
            const std::optional<double> left = estimate.remainingSeconds();
            worst = std::max(worst, left ? std::abs(*left - truth) / truth : 1.0);
        }
        return worst;
    };
    EXPECT_LT(worstOf(RemainingTimeEstimate(stages)), 0.2);
    // Without its prediction, its first pace alone tells far too little.
    QList<Stage> unpredicted = stages;
    unpredicted[1].predictedSeconds = -1.0;
    unpredicted[2].predictedSeconds = -1.0;
    EXPECT_GT(worstOf(RemainingTimeEstimate(unpredicted)), 0.3);
}

// dvdauthor reads the titles' pieces as they are encoded: by the time its
// stage begins on the bar it may have done most of its work, and only the
// rest of its prediction lies ahead. A stage the bar enters at its start
// keeps its whole prediction. Told during the encoding what share of
// dvdauthor's work will be left, the time left holds through the encoding's
// end as well; not told, it runs long by the rest of the prediction.
TEST(RemainingTimeEstimate, AStageEnteredPartWayHasOnlyTheRestOfItsPredictionAhead)
{
    const QList<Stage> stages{{0.0, 0.81, -1.0}, {0.81, 0.882, 13.0}, {0.9, 0.998, 4.0}};
    const double render = 200.0;
    const double image = 4.0;
    for (const double doneBefore : {0.0, 0.5, 0.8, 0.95}) {
        SCOPED_TRACE(doneBefore);
        const double author = 13.0 * (1.0 - doneBefore);
        const auto shownAt = partWayShown(render, doneBefore, author, image);
        const auto none = [](double) { return std::optional<double>(); };
        const auto told = [&](double t) {
            return t < render ? std::optional(1.0 - doneBefore) : std::nullopt;
        };
        const double total = render + author + image;
        // From the first sample in dvdauthor's stage on.
        EXPECT_LT(worstErrorOf(stages, total, shownAt, none, render + 0.1, 1.0), 0.1);
        // Over the encoding's last half minute, told and not told.
        EXPECT_LT(worstErrorOf(stages, total, shownAt, none, render - 30.0, 1.0, told), 0.1);
        if (doneBefore >= 0.5) {
            EXPECT_GT(worstErrorOf(stages, total, shownAt, none, render - 30.0, 1.0), 0.2);
        }
    }
}

// dvdauthor entered with a third of its work left, which takes it two and a
// half times the rest of its prediction (its reading of the last pieces is
// slower than its pace over a whole disc), while mkisofs keeps its own. The
// overrun stretches mkisofs only for the share dvdauthor held: as mkisofs
// begins, the time left is its prediction half again (1 + 1.5 / 3), where
// stretched in full it would be two and a half times its prediction.
TEST(RemainingTimeEstimate, AStageEnteredPartWayStretchesTheNextOnlyForItsShare)
{
    const QList<Stage> stages{{0.0, 0.81, -1.0}, {0.81, 0.882, 13.0}, {0.9, 0.998, 4.0}};
    const double render = 200.0;
    const double doneBefore = 2.0 / 3.0;
    const double author = 13.0 * (1.0 - doneBefore) * 2.5;
    const double image = 4.0;
    const auto shownAt = partWayShown(render, doneBefore, author, image);
    RemainingTimeEstimate estimate(stages);
    for (double t = 0.1; t < render + author + 0.05; t += 0.1) {
        const std::optional<double> told =
            t < render ? std::optional(1.0 - doneBefore) : std::nullopt;
        estimate.addSample(t, shownAt(t), std::nullopt, told);
    }
    ASSERT_TRUE(estimate.remainingSeconds());
    EXPECT_NEAR(*estimate.remainingSeconds(), image * 1.5, 0.2);
}

// dvdauthor has 60 % of its work undone while the encoding runs, and the
// titles will leave it 43 % at their end. It goes on through the undone
// share at its predicted pace (13 s for the whole) while the encoding runs:
// with 20 s of encoding left it catches up, with 1.3 s left it still has
// half of its work to do at the end. Each share told alone counts as before.
TEST(RemainingTimeEstimate, TheNextStepGetsThroughWhatItHasUndoneUntilTheRunningOneEnds)
{
    const QList<Stage> stages{{0.0, 0.81, -1.0}, {0.81, 0.882, 13.0}, {0.9, 0.998, 4.0}};
    struct Case {
        const char* name;
        double ownLeft;
        std::optional<double> atEnd;
        std::optional<double> undone;
        double expected;
    };
    const Case cases[] = {
        {"caught up before the end", 20.0, 0.43, 0.6, 20.0 + 13.0 * 0.43 + 4.0},
        {"still lagging at the end", 1.3, 0.43, 0.6, 1.3 + 13.0 * 0.5 + 4.0},
        {"lagging beyond all it will be left", 1.3, 0.43, 1.0, 1.3 + 13.0 * 0.9 + 4.0},
        {"only the share at the end told", 1.3, 0.43, std::nullopt, 1.3 + 13.0 * 0.43 + 4.0},
        {"only the undone share told", 1.3, std::nullopt, 0.6, 1.3 + 13.0 + 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemainingTimeEstimate estimate(stages);
        estimate.addSample(1.0, 0.002);
        estimate.addSample(100.0, 0.4, c.ownLeft, c.atEnd, c.undone);
        ASSERT_TRUE(estimate.remainingSeconds());
        EXPECT_NEAR(*estimate.remainingSeconds(), c.expected, 1e-9);
    }
}

// Beside the encoding, dvdauthor goes through its undone share slower than
// alone (13 s for the whole): it reads the pieces as they end, while the
// pieces still running hold the cores. What it will have left when the
// encoding ends, 4 s from now, comes from the pace it kept while it read:
// over its latest stretch of reading once that has gone a second, else over
// all it read; waiting for a piece is not reading. Once it has read all
// that has ended, it reads on only when the next piece is told to end.
TEST(RemainingTimeEstimate, TheNextStepGoesAtThePaceItKeptBesideTheRunningOne)
{
    const QList<Stage> stages{{0.0, 0.81, -1.0}, {0.81, 0.882, 13.0}, {0.9, 0.998, 4.0}};
    struct Stretch {
        double from;
        double to;
        double pace;  // of its work per second
    };
    struct Case {
        const char* name;
        QList<Stretch> reading;
        double shareAtEnd;
        std::optional<double> readyIn = std::nullopt;
    };
    const double own = 4.0;
    const double atEnd = 0.05;
    const Case cases[] = {
        // Read from 0.8 down to 0.415; 0.154 more in the last 4 s.
        {"reading at half its pace", {{90.0, 100.0, 0.0385}}, 0.415 - own * 0.0385},
        // Down to 0.5, then from 98 s on to 0.38: the latest stretch counts.
        {"a stretch after a wait", {{50.0, 65.0, 0.02}, {98.0, 100.0, 0.06}}, 0.38 - own * 0.06},
        // The latest stretch has gone half a second: all it read counts.
        {"a stretch too short to tell",
         {{50.0, 65.0, 0.02}, {99.5, 100.0, 0.06}},
         0.47 - own * (0.33 / 15.5)},
        // Not read yet: its predicted pace, down to what the titles leave.
        {"not read yet", {}, std::max(0.8 - own / 13.0, atEnd)},
        // Waiting since 65 s for a piece that ends in 3 s: 1 s of reading.
        {"waiting for the next piece", {{50.0, 65.0, 0.02}}, 0.5 - 1.0 * 0.02, 3.0},
        {"waiting for a piece that ends after the rest", {{50.0, 65.0, 0.02}}, 0.5, 6.0},
        // Reading what has ended: the next piece's end does not hold it.
        {"reading as the next piece is told", {{90.0, 100.0, 0.0385}}, 0.415 - own * 0.0385, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto undoneAt = [&c](double t) {
            double undone = 0.8;
            for (const Stretch& stretch : c.reading) {
                undone -=
                    stretch.pace * std::clamp(t - stretch.from, 0.0, stretch.to - stretch.from);
            }
            return undone;
        };
        RemainingTimeEstimate estimate(stages);
        for (int tenth = 1; tenth <= 1000; ++tenth) {
            const double t = tenth / 10.0;
            estimate.addSample(t, 0.004 * t, 104.0 - t, atEnd, undoneAt(t), c.readyIn);
        }
        ASSERT_TRUE(estimate.remainingSeconds());
        EXPECT_NEAR(*estimate.remainingSeconds(), own + 13.0 * c.shareAtEnd + 4.0, 0.05);
    }
}

TEST(RemainingTimeEstimate, LaterStagesWithoutPredictionGoAtThePaceOfTheRunningOne)
{
    RemainingTimeEstimate estimate({{0.0, 0.5, -1.0}, {0.5, 1.0, -1.0}});
    estimate.addSample(10.0, 0.1);
    ASSERT_TRUE(estimate.remainingSeconds());
    EXPECT_NEAR(*estimate.remainingSeconds(), 90.0, 1e-6);
    // The first stage of a road with no prediction for it tells nothing
    // until it moves.
    RemainingTimeEstimate still({{0.0, 1.0, -1.0}});
    still.addSample(10.0, 0.0);
    EXPECT_FALSE(still.remainingSeconds());
    // Before any sample, nothing.
    EXPECT_FALSE(RemainingTimeEstimate({{0.0, 1.0, 5.0}}).remainingSeconds());
}

// A film encoded in seven pieces side by side that end 18 s apart (their
// content is not alike): the bar moves by their mean, so it slows as each
// piece ends, and the encoding's pace alone sees the last seconds late.
// The encoding's own time left (its slowest piece) stands for the stage;
// the tools' stages keep their predictions, whatever the sample carries.
TEST(RemainingTimeEstimate, TheRunningStepsOwnTimeLeftStandsForAStageWithoutPrediction)
{
    const QList<double> pieces{150.0, 153.0, 156.0, 159.0, 162.0, 165.0, 168.0};
    const double encoding = 168.0;
    const double author = 13.0;
    const double image = 4.0;
    const double total = encoding + author + image;
    const QList<Stage> stages{{0.0, 0.81, -1.0}, {0.81, 0.882, author}, {0.9, 0.998, image}};
    const auto shownAt = [&](double t) {
        if (t < encoding) {
            double done = 0.0;
            for (double piece : pieces) {
                done += std::min(t / piece, 1.0);
            }
            return 0.81 * done / pieces.size();
        }
        if (t < encoding + author) {
            return 0.81 + 0.072 * (t - encoding) / author;
        }
        return 0.9 + 0.098 * (t - encoding - author) / image;
    };
    const auto worst = [&](bool told) {
        // The tools' steps tell nothing of their own; a wrong figure from
        // them would show.
        const auto ownLeft = [&](double t) -> std::optional<double> {
            if (!told) {
                return std::nullopt;
            }
            return t < encoding ? encoding - t : 1000.0;
        };
        return worstErrorOf(stages, total, shownAt, ownLeft, 60.0, 10.0);
    };
    EXPECT_LT(worst(true), 0.01);
    EXPECT_GT(worst(false), 0.2) << "the bar's pace alone would do";
    // Not before the stage has run its settling time.
    RemainingTimeEstimate early(stages);
    early.addSample(1.0, 0.001, 200.0);
    EXPECT_FALSE(early.remainingSeconds());
    early.addSample(3.0, 0.002, 200.0);
    ASSERT_TRUE(early.remainingSeconds());
    EXPECT_NEAR(*early.remainingSeconds(), 200.0 + author + image, 1e-6);
    // A figure that is no number is not taken: the bar's pace tells.
    early.addSample(4.0, 0.003, std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(early.remainingSeconds());
    EXPECT_TRUE(std::isfinite(*early.remainingSeconds()));
}

// A machine busier (or faster) than the one the tools' paces were measured
// on runs both tools slower (or faster) alike: once dvdauthor's own pace
// shows it, mkisofs's prediction is stretched as much.
TEST(RemainingTimeEstimate, ALaterToolIsStretchedAsMuchAsTheRunningOneOverrunsItsPrediction)
{
    const QList<Stage> predicted{{0.0, 0.81, -1.0}, {0.81, 0.882, 10.0}, {0.9, 0.998, 5.0}};
    struct Case {
        double slower;
        // Told within 12 % of the truth from this far into dvdauthor's run
        // (of its own seconds) to the last second: a slow tool from its
        // later half, a fast one from its end, as its first seconds' pace
        // is not trusted.
        double from;
    };
    for (const Case& c : {Case{0.6, 1.0}, Case{1.0, 0.5}, Case{1.8, 0.5}, Case{2.5, 0.5}}) {
        SCOPED_TRACE(c.slower);
        const EvenRoad road{predicted, {200.0, 10.0 * c.slower, 5.0 * c.slower}};
        EXPECT_LT(worstError(road, 200.0 + 10.0 * c.slower * c.from + 0.05, 1.0), 0.12);
    }
}

// mkisofs takes its prediction, or 1.4 times it on a slow disk; then the
// image is put in place and the DVD folder removed in 0.7 s, which the bar
// does not show: it stops at 0.99 short of the stage's end. Counted as the
// stage's finish, that time holds the time left through mkisofs's last
// seconds and counts down to the end; folded into mkisofs's prediction, it
// is lost once mkisofs's own pace tells the time left, and the time left
// stands still at the bar's stop.
TEST(RemainingTimeEstimate, TheImagesFinishIsCountedAfterItsWork)
{
    const double render = 200.0;
    const double author = 13.0;
    const double finish = 0.7;
    const auto road = [&](double predicted, double after) {
        return QList<Stage>{
            {0.0, 0.81, -1.0}, {0.81, 0.882, author}, {0.9, 0.998, predicted, after, 0.98}};
    };
    for (const double slower : {1.0, 1.4}) {
        SCOPED_TRACE(slower);
        const double image = 4.2 * slower;
        const auto shownAt = [&](double t) {
            const double shown = t < render + author ? partWayShown(render, 0.0, author, image)(t)
                                                     : 0.9 + 0.1 * (t - render - author) / image;
            return std::min(shown, 0.99);
        };
        const auto none = [](double) { return std::optional<double>(); };
        const double total = render + author + image + finish;
        const double from = render + author + image / 2.0;
        // From mkisofs's halfway on, while half a second or more is left
        // (on the slow disk, its pace still weighs only as much of its
        // prediction as it has run).
        EXPECT_LT(worstErrorOf(road(4.2, finish), total, shownAt, none, from, 0.5), 0.15);
        EXPECT_GT(worstErrorOf(road(4.2 + finish, 0.0), total, shownAt, none, from, 0.5), 0.5);
    }
}

// The folder step's bar stops at 0.98 of its share, where dvdauthor has
// done 0.8 of its work: the rest of its VOBs and its last pass go on
// unseen. It has 0.4 of its work left as the encoding ends, half of it
// unseen. A stage that knows the share its range shows holds the time left
// from the encoding's last half minute on; one that takes its range for the
// whole counts only half of what dvdauthor has left, and stands still at
// the bar's stop.
TEST(RemainingTimeEstimate, TheWorkPastTheBarsStopIsCounted)
{
    const double render = 200.0;
    const double author = 10.0;
    const double image = 4.0;
    const double left = 0.4;
    const auto stages = [&](double shownShare) {
        return QList<Stage>{{0.0, 0.81, -1.0},
                            {0.81, 0.882, author, 0.0, shownShare},
                            {0.9, 0.998, image, 0.0, 0.98}};
    };
    const auto shownAt = [&](double t) {
        if (t < render) {
            return 0.81 * t / render;
        }
        if (t < render + author * left) {
            const double done = 1.0 - left + (t - render) / author;
            return std::min(0.81 + 0.09 * done, 0.882);
        }
        return std::min(0.9 + 0.1 * (t - render - author * left) / image, 0.99);
    };
    const auto none = [](double) { return std::optional<double>(); };
    const auto told = [&](double t) { return t < render ? std::optional(left) : std::nullopt; };
    const double total = render + author * left + image;
    // The pace up to the sample the bar's stop cut short is a little slow,
    // and stretches mkisofs as much: a tenth long at worst.
    EXPECT_LT(worstErrorOf(stages(0.8), total, shownAt, none, render - 30.0, 1.0, told), 0.12);
    EXPECT_GT(worstErrorOf(stages(1.0), total, shownAt, none, render - 30.0, 1.0, told), 0.2);
}

}  // namespace
