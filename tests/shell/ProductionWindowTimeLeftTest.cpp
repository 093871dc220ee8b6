// The production window's time left as the user reads it, on a clock the
// test drives: a road of the window's own whose bar the test moves (1 % every
// 2 s, a 198 s road), standing still for 43 s at 68 % and going on again.
// The words follow the pace, nothing is shown while the bar stands still
// until its pace is measured again. Pictures of the window are written into
// $BRISANE_TEST_ARTIFACTS.
//
// The first ISO of a run on a busy machine, nothing measured: the tools are
// counted by what they write, never "less than a minute" while more are left.
//
// A family's disc whose tools take ten times their stated defaults: once a
// road has measured what they took, the roads after it count them by that,
// in the same run and in a later one (the shares kept in the user's cache
// folder, a folder of each test's own); damaged shares are none.

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "../production/PreviewDiscFakes.h"
#include "ChildTestRun.h"
#include "RecordingServices.h"
#include "RoadRun.h"
#include "TestSupport.h"
#include "UserFolders.h"
#include "corvane/DVDLibrary.h"
#include "production/ProductionResult.h"
#include "shell/BurnDVDCtrl.h"
#include "shell/core/MeasuredShares.h"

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

// A family's disc on a busy machine: the encoding brings the bar to 81 % in
// 140 s, dvdauthor crawls on to 86 % in 110 s and the image ends in 10 s
// without moving it. By the stated defaults the tools take 11 s, where two
// minutes are left as the encoding ends.
const QList<RemainingTimeEstimate::Stage> familyStages = {
    {0.0, 0.81, 51.0}, {0.81, 0.9, 2.55}, {0.9, 0.99, 1.7}};
constexpr double familyTotal = 260.0;

double familyShownAt(double t)
{
    return t < 140.0 ? 0.81 * t / 140.0 : t < 250.0 ? 0.81 + 0.05 * (t - 140.0) / 110.0 : 0.86;
}

// What the window told on a road of the family's disc.
struct FamilyRoad {
    std::optional<ProductionResult> ended;
    std::optional<double> leftAsTheEncodingEnds;
    // The worst ratio of the time left shown to the truth (either way) from
    // the first minute on, while ten seconds or more are left, and when.
    double worst = 1.0;
    double worstAt = 0.0;
};

// Runs the family's disc through `window` to its end, on a clock the test
// drives, told as the road of `stages`.
FamilyRoad runFamilyRoad(BurnDVDCtrl& window,
                         const QList<RemainingTimeEstimate::Stage>& stages = familyStages)
{
    FamilyRoad told;
    const auto now = std::make_shared<double>(0.0);
    window.setTimeLeftClock([now] { return *now; });
    std::atomic<BurnDVDCtrl::Weights*> bar{nullptr};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const QMetaObject::Connection connection =
        QObject::connect(&window, &BurnDVDCtrl::roadEnded,
                         [&told](const ProductionResult& result) { told.ended = result; });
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
    for (double t = 0.5; t < familyTotal - 0.25; t += 0.5) {
        *now = t;
        bar.load()->setWeights(familyShownAt(t), 0.0);
        window.updateBurnProgress();
        const std::optional<double> left = window.shownTimeLeft();
        if (t == 135.0) {
            told.leftAsTheEncodingEnds = left;
        }
        const double truth = familyTotal - t;
        if (t >= 60.0 && truth >= 10.0) {
            const double ratio = left ? std::max(*left / truth, truth / *left) : 1e9;
            if (ratio > told.worst) {
                told.worst = ratio;
                told.worstAt = t;
            }
        }
    }
    release.set_value();
    testsupport::serveUntil(told.ended);
    QObject::disconnect(connection);
    return told;
}

// The family's disc was counted by the stated defaults.
::testing::AssertionResult countedByDefaults(const FamilyRoad& road)
{
    if (!road.ended || !road.ended->isSucceeded()) {
        return ::testing::AssertionFailure() << "the road did not succeed";
    }
    if (!road.leftAsTheEncodingEnds || !(*road.leftAsTheEncodingEnds < 60.0)) {
        return ::testing::AssertionFailure()
               << "not the stated defaults: as the encoding ends, "
               << (road.leftAsTheEncodingEnds ? *road.leftAsTheEncodingEnds : -1.0) << " s left";
    }
    return ::testing::AssertionSuccess();
}

// The family's disc was counted by the shares of the encoding's time its
// tools took on an earlier road: from the first minute on it never showed
// less than half or more than twice the time left.
::testing::AssertionResult countedByShares(const FamilyRoad& road)
{
    if (!road.ended || !road.ended->isSucceeded()) {
        return ::testing::AssertionFailure() << "the road did not succeed";
    }
    const double truth = familyTotal - 135.0;
    if (road.worst > 2.0 || !road.leftAsTheEncodingEnds ||
        std::abs(*road.leftAsTheEncodingEnds - truth) > 0.5 * truth) {
        return ::testing::AssertionFailure()
               << "as the encoding ends, "
               << (road.leftAsTheEncodingEnds ? *road.leftAsTheEncodingEnds : -1.0)
               << " s left for " << truth << "; " << road.worst << " times off at " << road.worstAt
               << " s";
    }
    return ::testing::AssertionSuccess();
}

// A disc of 12 minutes of menu video (0.85 GB of streams), all its stages
// told by the road's own stages for the ISO road.
class LongPage : public previewtest::Page {
public:
    double duration() const override { return 720.0; }
};

// The first ISO of a run on a busy machine, the stages as the ISO road tells
// them and no shares measured: the encoding brings the bar to 81 % in 140 s,
// dvdauthor crawls to 86 % in two minutes and jumps to 90 %, mkisofs takes a
// minute and a half. The window never says "less than a minute" while more
// than two are left, and says it as the road ends.
TEST(ProductionWindowTimeLeft, TheFirstIsoOfARunNeverSaysLessThanAMinuteWhileMoreAreLeft)
{
    testsupport::UserFolders folders;
    testsupport::InstalledServices installed;
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setMenus({std::make_shared<LongPage>()});
    const QList<RemainingTimeEstimate::Stage> stages = BurnDVDCtrl::roadStages(*dvd, 0.9, 0.1, 0.0);
    ASSERT_EQ(stages.size(), 3);

    BurnDVDCtrl window;
    double now = 0.0;
    window.setTimeLeftClock([&now] { return now; });
    std::atomic<BurnDVDCtrl::Weights*> bar{nullptr};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::optional<ProductionResult> ended;
    QObject::connect(&window, &BurnDVDCtrl::roadEnded,
                     [&ended](const ProductionResult& result) { ended = result; });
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
    constexpr double total = 351.0;
    const auto shownAt = [](double t) {
        return t < 140.0   ? 0.81 * t / 140.0
               : t < 260.0 ? 0.81 + 0.05 * (t - 140.0) / 120.0
               : t < 261.0 ? 0.86 + 0.04 * (t - 260.0)
                           : 0.9 + 0.09 * (t - 261.0) / 90.0;
    };
    std::optional<double> tooSoon;
    QString asItEnds;
    for (double t = 0.5; t < total - 0.25; t += 0.5) {
        now = t;
        bar.load()->setWeights(shownAt(t), 0.0);
        window.updateBurnProgress();
        if (total - t > 120.0 && window.timeLeftText() == "less than a minute left") {
            tooSoon = tooSoon.value_or(t);
        }
        if (t == 145.0) {
            testsupport::writeArtifact(window.grab().toImage(),
                                       "production-window-first-iso-tools.png");
        }
        asItEnds = window.timeLeftText();
    }
    EXPECT_FALSE(tooSoon) << "less than a minute shown with more than two left, at " << *tooSoon;
    EXPECT_EQ(asItEnds.toStdString(), "less than a minute left");
    release.set_value();
    testsupport::serveUntil(ended);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->isSucceeded());
}

// The family's disc twice in one run, in a cache of its own: the first road
// counts the tools by the stated defaults, the second by the share of the
// encoding's time they took on the first.
TEST(ProductionWindowTimeLeft, ASecondRoadCountsTheToolsByWhatTheyTookOnTheFirst)
{
    testsupport::UserFolders folders;
    testsupport::InstalledServices installed;
    BurnDVDCtrl window;
    EXPECT_TRUE(countedByDefaults(runFamilyRoad(window))) << "the first road";
    EXPECT_TRUE(countedByShares(runFamilyRoad(window))) << "the second road";
}

// The program run again (a process of its own, which keeps nothing in
// memory) counts the tools of its first road by the shares the earlier run
// measured, kept in the user's cache folder.
TEST(ProductionWindowTimeLeft, ALaterRunCountsTheToolsByTheSharesAnEarlierRunMeasured)
{
    constexpr char later[] = "BRISANE_TEST_LATER_RUN";
    if (qEnvironmentVariableIsSet(later)) {
        testsupport::InstalledServices installed;
        BurnDVDCtrl window;
        EXPECT_TRUE(countedByShares(runFamilyRoad(window)));
        return;
    }
    testsupport::UserFolders folders;
    {
        testsupport::InstalledServices installed;
        BurnDVDCtrl window;
        ASSERT_TRUE(countedByDefaults(runFamilyRoad(window)));
    }
    testsupport::rerunWithVariables(
        "ProductionWindowTimeLeft.ALaterRunCountsTheToolsByTheSharesAnEarlierRunMeasured",
        {{later, "1"}}, 120);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// `sound`, the file of one road, with the shares of its layout's line
// written as `shares`.
QByteArray withShares(const QByteArray& sound, const QByteArray& shares)
{
    QByteArrayList lines = sound.split('\n');
    lines[1] = lines[1].left(lines[1].indexOf('\t') + 1) + shares;
    return lines.join('\n');
}

// The kept shares damaged, or put out of the cache folder's reach through a
// link to a file or a folder of the test's own: the family's disc goes by
// the stated defaults, reads nothing through the link and writes nothing
// through it. The road writes the file sound again (a link at its name
// replaced), and the next road counts the tools by it; a folder that is a
// link stays one, and the roads after it go by the defaults.
TEST(ProductionWindowTimeLeft, KeptSharesThatAreNoRecordAreNotUsedAndAreWrittenAnew)
{
    enum class Link { None, File, Folder };
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray& sound)> damaged;
        Link link = Link::None;
    };
    const Case cases[] = {
        {"too large",
         [](const QByteArray& sound) {
             return sound + QByteArray("0-0.5 0.5-0.99\t1 0.5\n").repeated(1000);
         }},
        {"garbage", [](const QByteArray&) { return QByteArray("\x7f\x00\xff\x01\t\n\n", 7); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"another format",
         [](const QByteArray& sound) { return "stage-shares 3" + sound.mid(sound.indexOf('\n')); }},
        // The first format's shares were of the first stage's time.
        {"the first format",
         [](const QByteArray& sound) { return "stage-shares 1" + sound.mid(sound.indexOf('\n')); }},
        {"a line of another format", [](const QByteArray& sound) { return sound + "what else\n"; }},
        {"no line break at its end", [](const QByteArray& sound) { return sound.chopped(1); }},
        {"a share too few", [](const QByteArray& sound) { return withShares(sound, "0.6 0.4"); }},
        {"a share too many",
         [](const QByteArray& sound) { return withShares(sound, "0.5 0.3 0.1 0.1"); }},
        {"not a number", [](const QByteArray& sound) { return withShares(sound, "0.5 nan 0.5"); }},
        {"infinite", [](const QByteArray& sound) { return withShares(sound, "0.5 inf 0.5"); }},
        {"negative", [](const QByteArray& sound) { return withShares(sound, "0.6 -0.1 0.5"); }},
        {"huge", [](const QByteArray& sound) { return withShares(sound, "0.5 1e300 0.5"); }},
        // Shares of the first stage's time, as the first format kept them: a
        // road of 15 s would be told hours.
        {"a share of 1000",
         [](const QByteArray& sound) { return withShares(sound, "1 1000 0.07"); }},
        {"not summing to the road",
         [](const QByteArray& sound) { return withShares(sound, "0.5 0.2 0.1"); }},
        {"a first stage that took nothing",
         [](const QByteArray& sound) { return withShares(sound, "0 0.5 0.5"); }},
        {"a link to a file of the test's own", {}, Link::File},
        {"a link to a folder of the test's own", {}, Link::Folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::UserFolders folders;
        testsupport::InstalledServices installed;
        const QString kept = MeasuredShares::path();
        const QString own = folders.root() + QStringLiteral("/the test's own");
        {
            BurnDVDCtrl window;
            ASSERT_TRUE(countedByDefaults(runFamilyRoad(window))) << "the first road";
        }
        const QByteArray sound = contentOf(kept);
        ASSERT_TRUE(sound.startsWith("stage-shares 2\n")) << sound.toStdString();
        switch (c.link) {
            case Link::None:
                ASSERT_TRUE(write(kept, c.damaged(sound)));
                break;
            case Link::File:
                ASSERT_TRUE(write(own, sound) && QFile::remove(kept) && QFile::link(own, kept));
                break;
            case Link::Folder:
                ASSERT_TRUE(QDir().rename(QFileInfo(kept).path(), own) &&
                            QFile::link(own, QFileInfo(kept).path()));
                break;
        }
        const QStringList ownBefore = QDir(own).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);

        for (const char* road : {"after the damage", "after that"}) {
            SCOPED_TRACE(road);
            BurnDVDCtrl window;
            const FamilyRoad told = runFamilyRoad(window);
            if (c.link != Link::Folder && road == std::string("after that")) {
                EXPECT_TRUE(countedByShares(told));
            } else {
                EXPECT_TRUE(countedByDefaults(told));
            }
        }
        if (c.link == Link::Folder) {
            EXPECT_TRUE(QFileInfo(QFileInfo(kept).path()).isSymLink());
            EXPECT_EQ(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot),
                      ownBefore);
            EXPECT_EQ(contentOf(own + QStringLiteral("/stage-shares")), sound);
        } else {
            EXPECT_FALSE(QFileInfo(kept).isSymLink());
            EXPECT_TRUE(contentOf(kept).startsWith("stage-shares 2\n"));
        }
        if (c.link == Link::File) {
            EXPECT_EQ(contentOf(own), sound);
        }
    }
}

// Roads of more layouts than are kept, one after the other: the file keeps
// the most recent, and the road of the one it let go goes by the stated
// defaults again.
TEST(ProductionWindowTimeLeft, TheSharesOfTheMostRecentLayoutsAreKept)
{
    testsupport::UserFolders folders;
    testsupport::InstalledServices installed;
    BurnDVDCtrl window;
    ASSERT_TRUE(countedByDefaults(runFamilyRoad(window)));
    for (int other = 1; other <= MeasuredShares::Capacity; ++other) {
        QList<RemainingTimeEstimate::Stage> stages = familyStages;
        stages.last().to -= 0.001 * other;
        ASSERT_TRUE(countedByDefaults(runFamilyRoad(window, stages))) << "layout " << other;
    }
    EXPECT_EQ(contentOf(MeasuredShares::path()).count('\n'), 1 + MeasuredShares::Capacity);
    EXPECT_TRUE(countedByDefaults(runFamilyRoad(window)));
}

}  // namespace
