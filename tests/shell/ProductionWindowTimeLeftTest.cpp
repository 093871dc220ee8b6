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

}  // namespace
