// The production window's time left as the user reads it, on a clock the
// test drives: a road of the window's own whose bar the test moves (1 % every
// 2 s, a 198 s road), standing still for 43 s at 68 % and going on again.
// The words follow the pace, nothing is shown while the bar stands still
// until its pace is measured again. Pictures of the window are written into
// $BRISANE_TEST_ARTIFACTS.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <future>
#include <optional>
#include <string>

#include "RecordingServices.h"
#include "RoadRun.h"
#include "TestSupport.h"
#include "production/ProductionResult.h"
#include "shell/BurnDVDCtrl.h"

namespace {

TEST(ProductionWindowTimeLeft, RoundedWordsThatFollowThePaceAndNoneWhileTheBarStandsStill)
{
    testsupport::InstalledServices installed;
    BurnDVDCtrl window;
    double now = 0.0;
    window.setTimeLeftClock([&now] { return now; });
    std::atomic<BurnDVDCtrl::Weights*> bar{nullptr};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::optional<ProductionResult> ended;
    QObject::connect(&window, &BurnDVDCtrl::roadEnded,
                     [&ended](const ProductionResult& result) { ended = result; });
    window.burnDVDWithBlock([&bar, released](BurnDVDWorkflow&, BurnDVDCtrl::Weights& weights) {
        bar = &weights;
        released.wait();
        return ProductionResult::succeeded();
    });
    while (!bar) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The text shown at `t` with the bar at `shown`; it is the words for the
    // time left the window holds, or empty with none.
    const auto showAt = [&](double t, double shown) {
        now = t;
        bar.load()->setWeights(shown, 0.0);
        window.updateBurnProgress();
        const std::optional<double> left = window.shownTimeLeft();
        EXPECT_EQ(window.timeLeftText().toStdString(),
                  left ? BurnDVDCtrl::timeLeftTextFor(*left).toStdString() : std::string())
            << "at " << t;
        return window.timeLeftText();
    };
    const struct {
        double from;
        double to;
        // The words at `to`.
        const char* text;
    } legs[] = {
        {0.0, 1.0, ""},  // its pace not known yet
        {1.0, 60.0, "about 2 minutes left"},
        {60.0, 136.0, "about a minute left"},
        {136.0, 141.5, ""},
        {141.5, 179.0, ""},
        {179.0, 180.0, ""},  // measured again
        {180.0, 190.0, "less than a minute left"},
    };
    QStringList still;
    for (const auto& leg : legs) {
        for (double t = leg.from; t < leg.to + 1e-9; t += 0.5) {
            // 1 % every 2 s, but for the 43 s it stands still.
            const double moving = t < 136.0 ? t : t < 179.0 ? 136.0 : t - 43.0;
            const QString text = showAt(t, moving / 200.0);
            if (t >= 141.5 && t < 180.0) {
                still << text;
            }
        }
        EXPECT_EQ(window.timeLeftText().toStdString(), leg.text) << "at " << leg.to;
        if (leg.to == 60.0) {
            testsupport::writeArtifact(window.grab().toImage(),
                                       "production-window-time-left-words.png");
        }
        if (leg.to == 179.0) {
            testsupport::writeArtifact(window.grab().toImage(),
                                       "production-window-time-left-standing-still.png");
        }
    }
    EXPECT_EQ(still.join(QString()).toStdString(), "") << "a time shown while the bar stood still";

    release.set_value();
    testsupport::serveUntil(ended);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->isSucceeded());
}

// A family's disc on a busy machine, twice: the encoding brings the bar to
// 81 % in 140 s, dvdauthor crawls on to 86 % in 110 s and the image ends in
// 10 s without moving it. The first road counts the tools by the stated
// defaults (11 s where two minutes are left as the encoding ends); the
// second counts them by the share of the encoding's time they took on the
// first, and from the first minute on never shows less than half or more
// than twice the time left.
TEST(ProductionWindowTimeLeft, ASecondRoadCountsTheToolsByWhatTheyTookOnTheFirst)
{
    testsupport::InstalledServices installed;
    BurnDVDCtrl window;
    double now = 0.0;
    window.setTimeLeftClock([&now] { return now; });
    const QList<RemainingTimeEstimate::Stage> stages = {
        {0.0, 0.81, 51.0}, {0.81, 0.9, 2.55}, {0.9, 0.99, 1.7}};
    constexpr double total = 260.0;
    const auto shownAt = [](double t) {
        return t < 140.0 ? 0.81 * t / 140.0 : t < 250.0 ? 0.81 + 0.05 * (t - 140.0) / 110.0 : 0.86;
    };
    for (const int road : {1, 2}) {
        SCOPED_TRACE(road);
        std::atomic<BurnDVDCtrl::Weights*> bar{nullptr};
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::optional<ProductionResult> ended;
        const QMetaObject::Connection told =
            QObject::connect(&window, &BurnDVDCtrl::roadEnded,
                             [&ended](const ProductionResult& result) { ended = result; });
        now = 0.0;
        window.burnDVDWithBlock(
            [&bar, released](BurnDVDWorkflow&, BurnDVDCtrl::Weights& weights) {
                bar = &weights;
                released.wait();
                return ProductionResult::succeeded();
            },
            {}, stages);
        while (!bar) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        std::optional<double> leftAsTheEncodingEnds;
        double worst = 1.0;
        double worstAt = 0.0;
        for (double t = 0.5; t < total - 0.25; t += 0.5) {
            now = t;
            bar.load()->setWeights(shownAt(t), 0.0);
            window.updateBurnProgress();
            const std::optional<double> left = window.shownTimeLeft();
            if (t == 135.0) {
                leftAsTheEncodingEnds = left;
            }
            const double truth = total - t;
            if (t >= 60.0 && truth >= 10.0) {
                const double ratio = left ? std::max(*left / truth, truth / *left) : 1e9;
                if (ratio > worst) {
                    worst = ratio;
                    worstAt = t;
                }
            }
        }
        release.set_value();
        testsupport::serveUntil(ended);
        QObject::disconnect(told);
        ASSERT_TRUE(ended);
        ASSERT_TRUE(ended->isSucceeded());
        ASSERT_TRUE(leftAsTheEncodingEnds);
        if (road == 1) {
            EXPECT_LT(*leftAsTheEncodingEnds, 60.0) << "the stated defaults";
        } else {
            EXPECT_LE(worst, 2.0) << "at " << worstAt;
            EXPECT_NEAR(*leftAsTheEncodingEnds, total - 135.0, 0.5 * (total - 135.0));
        }
    }
}

}  // namespace
