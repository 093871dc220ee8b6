// The burn step of the workflow: the space check, the start attempts, the
// watch of a running burn, the "Burn Failed" sheet and its Retry button, and
// the end reports. A scripted burner plays the drive, then the real burner on
// libburn's pseudo-drives.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>
#include <functional>
#include <future>

#include "../corvane/BurnTestSupport.h"
#include "../production/TwoTitleDisc.h"
#include "FastBurnIntervals.h"
#include "RecordingServices.h"
#include "RoadRun.h"
#include "ScriptedDiscBurner.h"
#include "TestSupport.h"
#include "UserFolders.h"
#include "common/widgets/WidgetAlertService.h"
#include "corvane/DVDBurn.h"
#include "production/BurnDVDWorkflow.h"
#include "production/DVDBurnAdapter.h"
#include "shell/BurnDVDCtrl.h"
#include "shell/SheetProductionInteraction.h"

namespace {

using testsupport::ScriptedDiscBurner;
using Outcome = ScriptedDiscBurner::Outcome;

// Runs BurnDVDWorkflow::burn on a worker thread against a scripted disc burner, and later against
// DVDBurn on libburn pseudo-drives, while the test thread pumps Qt events and acts through a
// `meanwhile` callback. Alerts and sheets land in the recording alert service, so each test checks
// which messages the step showed, which of them it waited on, and what the burner was asked to do.
// Parameterised suites cover burns that never end by themselves and checks that ends come without
// waiting for the next poll. BurnDVDCtrl's own road for the leftover image is tested last.
// ImageBytes is the fixture image's size and also the writable space boundary in the space tests.
constexpr qint64 ImageBytes = 300 * 1024;

BurnDVDWorkflow::BurnIntervals fastIntervals()
{
    // Shared shortened intervals; tests change single fields of the returned copy.
    return testsupport::fastBurnIntervals(300);
}

// Fills the file with a pattern computed from each byte's index, so one size always gives the same
// bytes; a size of zero gives an empty file. Returns false if the file cannot be opened or the
// write comes up short.
bool writeRandomFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block(int(bytes), '\0');
    for (int i = 0; i < block.size(); ++i) {
        block[i] = char((i * 7919) >> 5);
    }
    return file.write(block) == block.size();
}

class BurnStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.isValid());
        iso = folders.root() + "/image.iso";
        // Each test starts with an image of ImageBytes bytes at this path; some tests point `iso`
        // elsewhere afterwards.
        ASSERT_TRUE(writeRandomFile(iso, ImageBytes));
        flow.setBurnIntervals(fastIntervals());
        // Alerts from the step are attached to `window`, as the first test checks.
        flow.setInteraction(std::make_shared<SheetProductionInteraction>(&window));
    }

    // Runs the burn step on a worker thread; this thread serves the main
    // loop and calls `meanwhile` until the step ends.
    ProductionResult burn(const std::shared_ptr<IDiscBurner>& burner,
                          const std::function<void()>& meanwhile = {})
    {
        // std::launch::async forces a separate thread. The capture by reference is fine because
        // `done.get()` below waits for the step before the frame ends.
        std::future<ProductionResult> done =
            std::async(std::launch::async, [&] { return flow.burn(iso, burner); });
        QElapsedTimer clock;
        clock.start();
        // The step's main-thread work, its burner calls and alerts among them, only runs while
        // this loop processes events, so the loop must keep turning until the future is ready.
        while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (meanwhile) {
                meanwhile();
            }
            // Past 30 s the test is failed and the step is pushed to end: cancel, then dismiss any
            // sheet. This repeats on every later pass until it ends.
            if (clock.elapsed() > 30000) {
                ADD_FAILURE() << "the burn step did not end";
                flow.cancel();
                for (const auto& sheet : installed.alerts->sheets) {
                    sheet->dismiss();
                }
            }
        }
        return done.get();
    }

    // Null while no sheet has been shown, since QList::value gives a default shared pointer for a
    // missing index.
    std::shared_ptr<AlertSheet> sheet() const { return installed.alerts->sheets.value(0); }
    QStringList messages() const { return installed.alerts->messages(); }
    // The alerts the step waited for, as "message|informative text".
    QStringList reports() const
    {
        QStringList texts;
        for (const auto& shown : installed.alerts->alerts) {
            // Sheets that the step did not wait on are left out, so a shown Retry sheet does not
            // appear here.
            if (shown.waited) {
                texts << shown.content.message + "|" + shown.content.informativeText;
            }
        }
        return texts;
    }

    testsupport::UserFolders folders;
    testsupport::InstalledServices installed;
    QWidget window;
    BurnDVDWorkflow flow;
    QString iso;
    std::shared_ptr<ScriptedDiscBurner> burner = std::make_shared<ScriptedDiscBurner>();
};

TEST_F(BurnStep, FinishedBurnIsReportedOnceWithTheBurnerUsedOnTheMainThread)
{
    const ProductionResult result = burn(burner);
    EXPECT_TRUE(result.isSucceeded()) << qPrintable(result.toString());
    EXPECT_TRUE(flow.burnSuccess());
    EXPECT_EQ(reports(), QStringList{"DVD Burn Success|"});
    ASSERT_EQ(installed.alerts->alerts.size(), 1);
    // Shown on the window given to the interaction in SetUp.
    EXPECT_EQ(installed.alerts->alerts[0].window, &window);
    EXPECT_EQ(installed.alerts->alerts[0].content.defaultButton, "OK");
    // Prepared once, one attempt with the image path, and no call from the worker thread.
    EXPECT_EQ(burner->prepares(), 1);
    EXPECT_EQ(burner->attemptedPaths(), QStringList{iso});
    EXPECT_FALSE(burner->calledOffTheMainThread());
    // The step drops its task once the burn has ended.
    EXPECT_EQ(flow.task(), nullptr);
}

TEST_F(BurnStep, ImageThatDoesNotFitShowsTheSpaceAlertAndBurnsNothing)
{
    // The image must be smaller than the writable space, not equal to it.
    burner->setMedia(true, ImageBytes);
    // The writable space equals the image size, which is refused.
    const ProductionResult result = burn(burner);
    EXPECT_TRUE(result.isFailed());
    EXPECT_TRUE(result.wasShown());
    EXPECT_FALSE(flow.burnSuccess());
    EXPECT_EQ(reports(), QStringList{"DVD Disc space is not enough.|"
                                     "you can remove some video and try again."});
    EXPECT_TRUE(burner->attemptedPaths().isEmpty());
    // The burner is still prepared, since the space is read from it, but no burn is attempted.
    EXPECT_EQ(burner->prepares(), 1);
}

// An image path that holds no image is refused before the burner is
// touched: a pipe would hold the burn's reader, a device would feed it for
// ever. The end is reported once, naming the path.
TEST_F(BurnStep, ImageThatIsNoFileIsRefusedWithoutTouchingTheBurner)
{
    const struct {
        const char* name;
        std::function<bool(const QString& path)> make;
    } cases[] = {
        {"no image", [](const QString&) { return true; }},
        {"an empty image", [](const QString& p) { return writeRandomFile(p, 0); }},
        {"a named pipe",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p), 0644) == 0; }},
        {"a folder", [](const QString& p) { return QDir().mkpath(p + "/VIDEO_TS"); }},
        {"a link to /dev/zero", [](const QString& p) { return QFile::link("/dev/zero", p); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A distinct path per case, so one case's leftover file cannot meet the next.
        iso = folders.root() + QString("/refused-%1.iso").arg(n++);
        ASSERT_TRUE(c.make(iso));
        installed.alerts->alerts.clear();
        // A fresh burner per case, so each case's zero counts are its own.
        const auto untouched = std::make_shared<ScriptedDiscBurner>();
        const ProductionResult result = burn(untouched);
        EXPECT_TRUE(result.isFailed()) << qPrintable(result.toString());
        EXPECT_TRUE(result.wasShown());
        EXPECT_TRUE(result.reason().contains(iso)) << qPrintable(result.reason());
        // The single waited alert carries the result's reason as its informative text.
        EXPECT_EQ(reports(), QStringList{"DVD Burn Failed|" + result.reason()});
        EXPECT_EQ(untouched->prepares(), 0);
        EXPECT_TRUE(untouched->attemptedPaths().isEmpty());
        EXPECT_FALSE(flow.burnSuccess());
    }
}

TEST_F(BurnStep, BurnerThatNeverStartsIsTriedFiveTimesThenTheImageIsDescribed)
{
    ASSERT_TRUE(twotitledisc::makeTwoTitleDisc(folders.root()));
    iso = folders.root() + "/disc.iso";
    // An empty answer list and false for all later attempts: every start is refused.
    burner->setStartAnswers({}, false);
    const ProductionResult result = burn(burner);
    EXPECT_TRUE(result.isFailed());
    EXPECT_TRUE(result.wasShown());
    // Each refusal is followed by another attempt, up to the workflow's limit.
    EXPECT_EQ(burner->attemptedPaths().size(), BurnDVDWorkflow::StartAttempts);
    EXPECT_FALSE(burner->calledOffTheMainThread());
    ASSERT_EQ(messages(), QStringList{"DVD Burn Failed"});
    const QString text = installed.alerts->alerts[0].content.informativeText;
    // One alert whose text gives the image size and the disk figure in megabytes to one decimal,
    // then the image path on its own line.
    const QRegularExpression form(
        "^ISO File Error 1:2 (\\d+\\.\\d)M disk:(\\d+\\.\\d)M \\niso path (.*)$");
    const QRegularExpressionMatch match = form.match(text);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(text);
    // The first figure is the file size in MiB (bytes / 1024 / 1024) formatted as in the text.
    EXPECT_EQ(match.captured(1),
              QString::number(double(QFileInfo(iso).size()) / 1024 / 1024, 'f', 1));
    EXPECT_GT(match.captured(2).toDouble(), 0.0);
    EXPECT_EQ(match.captured(3), iso);
}

TEST_F(BurnStep, RetryFollowsTheDiscAndBurnsAgain)
{
    // The failed disc is not blank: Retry stays off until a blank one with
    // room for the image is in the drive.
    burner->setOutcomes({Outcome::Fail}, Outcome::Finish);
    // On the first start the disc becomes non-blank but large, so once that burn fails Retry has
    // to stay off.
    burner->setStartHook([this](int attempts, bool) {
        if (attempts == 1) {
            burner->setMedia(false, 1LL << 32);
        }
    });
    // Filled by the helper with each new Retry state; the phases below react to each one in turn.
    QList<bool> seen;  // Retry's state each time it changed
    int phase = 0;
    const ProductionResult result = burn(burner, [&] {
        const std::optional<bool> shown = installed.alerts->noteFirstSheetRetry(seen);
        if (!shown) {
            return;
        }
        const bool retry = *shown;
        if (phase == 0 && !retry) {
            // Blank and large: Retry must come on.
            burner->setMedia(true, 1LL << 32);  // a blank disc goes in
            phase = 1;
        } else if (phase == 1 && retry) {
            // Blank but exactly the image size, which is refused: Retry must go off again.
            burner->setMedia(true, ImageBytes);  // too small for the image
            phase = 2;
        } else if (phase == 2 && !retry) {
            // One byte more than the image is enough: Retry comes back on and is pressed.
            burner->setMedia(true, ImageBytes + 1);
            phase = 3;
        } else if (phase == 3 && retry) {
            // DefaultReturn is the sheet's "Retry" button.
            installed.alerts->endSheet(0, AlertService::DefaultReturn);
            phase = 4;
        }
    });
    EXPECT_TRUE(result.isSucceeded()) << qPrintable(result.toString());
    EXPECT_TRUE(flow.burnSuccess());
    EXPECT_EQ(seen, (QList<bool>{false, true, false, true}));
    ASSERT_EQ(installed.alerts->sheets.size(), 1);
    const AlertContent& content = sheet()->content();
    EXPECT_EQ(content.message, "Burn Failed");
    EXPECT_EQ(content.informativeText,
              "It maybe caused by the DVD Disc or the DVD Driver. You can insert a blank disc "
              "and try again.");
    EXPECT_EQ(content.defaultButton, "Retry");
    EXPECT_EQ(content.alternateButton, "Cancel");
    EXPECT_TRUE(content.otherButton.isEmpty());
    EXPECT_EQ(installed.alerts->alerts[0].window, &window);
    // The sheet is not a waited alert, so it is not among the reports.
    EXPECT_FALSE(installed.alerts->alerts[0].waited);
    EXPECT_EQ(messages(), (QStringList{"Burn Failed", "DVD Burn Success"}));
    // Prepared before the first burn and again for the retry.
    EXPECT_EQ(burner->prepares(), 2);
    EXPECT_EQ(burner->startedBurns(), 2);
}

TEST_F(BurnStep, SheetCancelEndsWithoutReportAndRetryStartsDisabled)
{
    auto intervals = fastIntervals();
    // Slow enough that the helper records Retry's first, off state before the sheet first
    // re-checks the disc.
    intervals.sheetPoll = 400;  // long enough to see the sheet before its first look
    flow.setBurnIntervals(intervals);
    // Every burn fails, so the sheet comes up after the first.
    burner->setOutcomes({}, Outcome::Fail);
    QList<bool> seen;
    const ProductionResult result =
        burn(burner, [&] { installed.alerts->cancelFirstSheetOnceRetryIsOn(seen); });
    EXPECT_TRUE(result.isCancelled()) << qPrintable(result.toString());
    EXPECT_FALSE(flow.burnSuccess());
    // Off at first, then on for the blank disc with room.
    EXPECT_EQ(seen, (QList<bool>{false, true}));
    EXPECT_EQ(messages(), QStringList{"Burn Failed"});
    // Cancelling the sheet starts no second burn.
    EXPECT_EQ(burner->startedBurns(), 1);
}

TEST_F(BurnStep, CancelWhileTheSheetIsUpTakesTheSheetAway)
{
    burner->setOutcomes({}, Outcome::Fail);
    // A non-blank disc, so Retry cannot end the sheet before the cancel does.
    burner->setMedia(false, 1LL << 32);  // Retry stays off
    const ProductionResult result = burn(burner, [&] {
        // Cancels on each pass once the sheet exists, until the step ends.
        if (sheet()) {
            flow.cancel();
        }
    });
    EXPECT_TRUE(result.isCancelled());
    ASSERT_EQ(installed.alerts->sheets.size(), 1);
    EXPECT_TRUE(sheet()->hasEnded());
    EXPECT_EQ(messages(), QStringList{"Burn Failed"});
}

TEST_F(BurnStep, CancelBeforeTheBurnStartsBurnsNothingAndReportsNothing)
{
    // At once, during the wait before the first attempt (a long one) ...
    auto intervals = fastIntervals();
    // Sixty seconds before the first attempt, so only the cancel can end the step inside the
    // helper's 30 s.
    intervals.startAttempt = 60000;
    flow.setBurnIntervals(intervals);
    ProductionResult result = burn(burner, [&] { flow.cancel(); });
    EXPECT_TRUE(result.isCancelled());
    EXPECT_TRUE(burner->attemptedPaths().isEmpty());

    // ... and after two refused attempts, the next one would start.
    BurnDVDWorkflow second;
    second.setBurnIntervals(fastIntervals());
    // A null window: this run's alerts, if any, are attached to no window.
    second.setInteraction(std::make_shared<SheetProductionInteraction>(nullptr));
    auto refusing = std::make_shared<ScriptedDiscBurner>();
    // Refused twice, then accepted; the hook cancels on the second attempt, before the third would
    // start a burn.
    refusing->setStartAnswers({false, false}, true);
    refusing->setStartHook([&second](int attempts, bool) {
        if (attempts == 2) {
            second.cancel();
        }
    });
    std::future<ProductionResult> done =
        std::async(std::launch::async, [&] { return second.burn(iso, refusing); });
    // Waits without `burn()`'s event loop.
    ASSERT_TRUE(burntest::waitUntil(
        [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
    result = done.get();
    EXPECT_TRUE(result.isCancelled());
    EXPECT_EQ(refusing->attemptedPaths().size(), 2);
    EXPECT_EQ(refusing->startedBurns(), 0);
    EXPECT_FALSE(second.burnSuccess());

    EXPECT_FALSE(flow.burnSuccess());
    // Neither run showed any alert: a cancel before the burn starts reports nothing.
    EXPECT_TRUE(installed.alerts->alerts.isEmpty());
}

// A running burn that does not end by itself: the watch still ends, without
// the retry sheet, with "DVD Burn Failed" and the burn's status.
struct StuckBurn {
    const char* name;
    Outcome outcome;
    bool cancelEndsBurn;
    bool cancel;       // the user cancels while it runs
    bool driveLeaves;  // the drive disappears while it runs
    const char* status;
};

// Gives each parameter its name in gtest's messages.
void PrintTo(const StuckBurn& stuck, std::ostream* out)
{
    *out << stuck.name;
}

// The BurnStep fixture with a StuckBurn parameter.
class BurnStepStuck : public BurnStep, public ::testing::WithParamInterface<StuckBurn> {};

TEST_P(BurnStepStuck, EndsFailedWithoutTheRetrySheet)
{
    const StuckBurn& stuck = GetParam();
    burner->setOutcomes({}, stuck.outcome);
    burner->setCancelEndsBurn(stuck.cancelEndsBurn);
    // Acts on each pass while the burner reports burning; repeated cancels and drive losses are
    // part of the case.
    const ProductionResult result = burn(burner, [&] {
        if (burner->isBurning()) {
            if (stuck.cancel) {
                flow.cancel();
            }
            if (stuck.driveLeaves) {
                burner->setHasDevice(false);
            }
        }
    });
    EXPECT_FALSE(result.isSucceeded());
    EXPECT_EQ(result.isCancelled(), stuck.cancel) << qPrintable(result.toString());
    EXPECT_FALSE(flow.burnSuccess());
    // No Retry sheet for any of these ends; one "DVD Burn Failed" alert carries the status.
    EXPECT_TRUE(installed.alerts->sheets.isEmpty());
    ASSERT_EQ(messages(), QStringList{"DVD Burn Failed"});
    EXPECT_EQ(installed.alerts->alerts[0].content.informativeText, stuck.status);
    // The step started one burn and did not retry it.
    EXPECT_EQ(burner->startedBurns(), 1);
}

// Only a cancel that the burner honours fails with a cancelled state; an ignored cancel, a drive
// that leaves, or a burner gone idle leave the status at TrackWrite.
INSTANTIATE_TEST_SUITE_P(
    Ends, BurnStepStuck,
    ::testing::Values(StuckBurn{"cancel_aborts_it", Outcome::KeepBurning, true, true, false,
                                "{State = Failed; ErrorStatus = The burn was cancelled.;}"},
                      StuckBurn{"cancel_ignored_until_the_settle_time", Outcome::KeepBurning, false,
                                true, false, "{State = TrackWrite;}"},
                      StuckBurn{"drive_leaves_while_burning", Outcome::KeepBurning, true, false,
                                true, "{State = TrackWrite;}"},
                      StuckBurn{"drive_lost_fails_the_burn", Outcome::LoseDrive, true, false, false,
                                "{State = Failed; ErrorStatus = The drive disappeared.;}"},
                      StuckBurn{"idle_without_finishing", Outcome::GoIdle, true, false, false,
                                "{State = TrackWrite;}"}),
    [](const ::testing::TestParamInfo<StuckBurn>& info) { return std::string(info.param.name); });

// The watch of a running burn and the "Burn Failed" question wait for what
// ends them rather than for their next look: with the looks ten minutes
// apart, each of these ends the step at once (the helper fails a step that
// has not ended after 30 s).
struct WakingEnd {
    // One case: the outcome, whether to act once the sheet is up or while burning, and the act.
    const char* name;
    Outcome outcome;
    bool onTheSheet;  // acts once the question is up, else while burning
    enum class Act { Cancel, DriveLeaves, AnswerCancel } act;
};

void PrintTo(const WakingEnd& end, std::ostream* out)
{
    *out << end.name;
}

class BurnStepWakes : public BurnStep, public ::testing::WithParamInterface<WakingEnd> {};

TEST_P(BurnStepWakes, EndsWithoutWaitingForTheNextLook)
{
    const WakingEnd& end = GetParam();
    BurnDVDWorkflow::BurnIntervals intervals = fastIntervals();
    // Ten-minute polls in both waits, so only a wake-up by the act can end the step inside the
    // helper's 30 s.
    intervals.statusPoll = 600000;
    intervals.sheetPoll = 600000;
    flow.setBurnIntervals(intervals);
    burner->setOutcomes({}, end.outcome);
    // A non-blank disc keeps Retry off, so the sheet cannot end by itself.
    burner->setMedia(false, 1LL << 32);  // Retry stays off
    bool acted = false;
    const ProductionResult result = burn(burner, [&] {
        // Acts once, and only when its moment has come: the sheet is up, or the burner is burning.
        if (acted || (end.onTheSheet ? !sheet() : !burner->isBurning())) {
            return;
        }
        acted = true;
        switch (end.act) {
            case WakingEnd::Act::Cancel:
                flow.cancel();
                break;
            case WakingEnd::Act::DriveLeaves:
                burner->setHasDevice(false);
                break;
            case WakingEnd::Act::AnswerCancel:
                // AlternateReturn is the sheet's "Cancel" button.
                installed.alerts->endSheet(0, AlertService::AlternateReturn);
                break;
        }
    });
    EXPECT_TRUE(acted);
    // Answering Cancel on the sheet counts as cancelled; a drive that leaves fails the step
    // without cancelling it.
    EXPECT_EQ(result.isCancelled(), end.act != WakingEnd::Act::DriveLeaves)
        << qPrintable(result.toString());
    EXPECT_FALSE(flow.burnSuccess());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BurnStepWakes,
    ::testing::Values(
        WakingEnd{"cancel_while_burning", Outcome::KeepBurning, false, WakingEnd::Act::Cancel},
        WakingEnd{"drive_leaves_while_burning", Outcome::KeepBurning, false,
                  WakingEnd::Act::DriveLeaves},
        WakingEnd{"cancel_while_asking", Outcome::Fail, true, WakingEnd::Act::Cancel},
        WakingEnd{"question_answered", Outcome::Fail, true, WakingEnd::Act::AnswerCancel}),
    [](const ::testing::TestParamInfo<WakingEnd>& info) { return std::string(info.param.name); });

TEST_F(BurnStep, SheetOnTheProductionWindowAsAMessageBox)
{
    // A widget alert service, so the sheet is a real QMessageBox on the production window; the
    // recording service is put back at the end.
    AlertService::install(std::make_shared<WidgetAlertService>());
    BurnDVDCtrl production;
    production.updateBurnWindowWithProgress(0.62);
    production.show();
    flow.setInteraction(std::make_shared<SheetProductionInteraction>(&production));
    burner->setOutcomes({}, Outcome::Fail);
    burner->setMedia(false, 1LL << 32);  // the failed disc: Retry stays off
    QImage picture;
    const ProductionResult result = burn(burner, [&] {
        const QList<QMessageBox*> boxes = production.findChildren<QMessageBox*>();
        // Acts once: only when a visible box exists and no picture has been taken yet.
        if (boxes.isEmpty() || !boxes.first()->isVisible() || !picture.isNull()) {
            return;
        }
        QMessageBox* box = boxes.first();
        EXPECT_EQ(box->text(), "Burn Failed");
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        QAbstractButton* retry = nullptr;
        QAbstractButton* cancel = nullptr;
        // Any button whose text is not "Retry" is taken as the cancel button.
        for (QAbstractButton* button : box->buttons()) {
            (button->text() == "Retry" ? retry : cancel) = button;
        }
        ASSERT_TRUE(retry && cancel);
        // The disc is not blank, so Retry must be disabled.
        EXPECT_FALSE(retry->isEnabled());
        EXPECT_EQ(cancel->text(), "Cancel");
        box->adjustSize();
        const QImage window = production.grab().toImage();
        const QImage sheet = box->grab().toImage();
        // Stacks the window above the box, as wide as the wider one, on a gray fill.
        picture = QImage(std::max(window.width(), sheet.width()), window.height() + sheet.height(),
                         QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QPainter painter(&picture);
        painter.drawImage(0, 0, window);
        painter.drawImage(0, window.height(), sheet);
        painter.end();
        // Clicking Cancel ends the sheet and, with it, the step as cancelled.
        cancel->click();
    });
    EXPECT_TRUE(result.isCancelled()) << qPrintable(result.toString());
    ASSERT_FALSE(picture.isNull());
    testsupport::writeArtifact(picture, "production-window-burn-failed.png");
    AlertService::install(installed.alerts);
}

// --- The production window's burn of the image an earlier disc road left ---

TEST_F(BurnStep, LeftoverImageIsBurnedAndClosingTheWindowCancelsTheBurn)
{
    // The fixed path where an earlier disc road leaves its image.
    const QString image = BurnDVDCtrl::currentBurnVideoIso();
    EXPECT_TRUE(image.endsWith("/currentBurnVideoISO.iso"));
    BurnDVDCtrl window;
    window.setBurnIntervals(fastIntervals());
    // Nothing left behind: nothing to burn, nothing asked of the burner.
    EXPECT_FALSE(
        testsupport::runRoad(window, [&] { window.burnCurrentIsoDVD(burner); }).isSucceeded());
    EXPECT_TRUE(burner->attemptedPaths().isEmpty());

    QDir().mkpath(QFileInfo(image).absolutePath());
    // The directory may not exist yet, so it is made before the image is written.
    ASSERT_TRUE(writeRandomFile(image, ImageBytes));
    EXPECT_TRUE(
        testsupport::runRoad(window, [&] { window.burnCurrentIsoDVD(burner); }).isSucceeded());
    EXPECT_EQ(burner->attemptedPaths(), QStringList{image});
    EXPECT_EQ(messages(), QStringList{"DVD Burn Success"});

    // A burn that ignores the abort: the window's close, once confirmed,
    // still ends the run.
    installed.alerts->alerts.clear();
    auto stuck = std::make_shared<ScriptedDiscBurner>();
    stuck->setOutcomes({}, Outcome::KeepBurning);
    stuck->setCancelEndsBurn(false);
    // Called on each refresh of the window. While the stuck burn runs and the window is not yet
    // cancelled, it closes the window, which asks "Stop making the DVD?", and answers that last
    // sheet with "Stop".
    window.setRefreshObserver([&](BurnDVDCtrl& shown) {
        if (stuck->isBurning() && !shown.isCancelled()) {
            shown.reject();
            ASSERT_TRUE(shown.isAskingToStop());
            installed.alerts->endSheet(int(installed.alerts->sheets.size()) - 1,
                                       AlertService::AlternateReturn);  // "Stop"
        }
    });
    const ProductionResult result =
        testsupport::runRoad(window, [&] { window.burnCurrentIsoDVD(stuck); });
    // The confirmed close cancels the road even though the burner ignores its abort, and hides the
    // window.
    EXPECT_TRUE(result.isCancelled()) << qPrintable(result.toString());
    EXPECT_TRUE(window.isCancelled());
    EXPECT_FALSE(window.isVisible());
    EXPECT_GE(stuck->cancels(), 1);
    EXPECT_EQ(messages(),
              (QStringList{"Stop making the DVD?", "DVD Burn Failed", "DVD Make Cancelled"}));
    // Cancelling leaves the image in place.
    EXPECT_TRUE(QFileInfo::exists(image));
}

// The window starts its road and returns: the road runs on its own thread
// while the caller's loop goes on, and its end comes once, as roadEnded.
TEST_F(BurnStep, RoadStartsAndReturnsWithTheWindowUpAndEndsWithOneSignal)
{
    const QString image = BurnDVDCtrl::currentBurnVideoIso();
    QDir().mkpath(QFileInfo(image).absolutePath());
    ASSERT_TRUE(writeRandomFile(image, ImageBytes));
    burner->setOutcomes({}, Outcome::KeepBurning);
    QWidget owner;
    owner.show();
    // A child of a shown owner, so its window-modal state can be checked.
    BurnDVDCtrl window(&owner);
    window.setBurnIntervals(fastIntervals());
    QList<ProductionResult> ended;
    QObject::connect(&window, &BurnDVDCtrl::roadEnded,
                     [&](const ProductionResult& result) { ended << result; });

    // Returns at once with the road still running and the window up.
    window.burnCurrentIsoDVD(burner);
    EXPECT_TRUE(window.isRunning());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowModality(), Qt::WindowModal);
    EXPECT_TRUE(ended.isEmpty());
    ASSERT_TRUE(burntest::waitUntil([&] { return burner->isBurning(); }));
    // Cancels once the burner is burning; the scripted burn would otherwise run on.
    window.cancel();
    ASSERT_TRUE(burntest::waitUntil([&] { return !ended.isEmpty(); }));
    // Lets any second signal already queued arrive before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].isCancelled()) << qPrintable(ended[0].toString());
    EXPECT_FALSE(window.isRunning());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(messages(), (QStringList{"DVD Burn Failed", "DVD Make Cancelled"}));
}

// A window closed for good during its road cancels it; the road ends on its
// own thread without reaching for the window.
TEST_F(BurnStep, WindowGoneDuringTheRoadCancelsIt)
{
    const QString image = BurnDVDCtrl::currentBurnVideoIso();
    QDir().mkpath(QFileInfo(image).absolutePath());
    ASSERT_TRUE(writeRandomFile(image, ImageBytes));
    burner->setOutcomes({}, Outcome::KeepBurning);
    auto* window = new BurnDVDCtrl;
    window->setBurnIntervals(fastIntervals());
    window->burnCurrentIsoDVD(burner);
    ASSERT_TRUE(burntest::waitUntil([&] { return burner->isBurning(); }));
    // Deleting the window while burning cancels the road.
    delete window;
    ASSERT_TRUE(burntest::waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_GE(burner->cancels(), 1);
    EXPECT_EQ(messages(), QStringList{"DVD Burn Failed"});
    // The end alert is attached to no window, since the window is gone.
    EXPECT_EQ(installed.alerts->alerts[0].window, nullptr);
}

// --- The real burner on pseudo-drives ---

// The real burner, doing something right after each start it makes.
class DVDBurnAfterStart : public DVDBurnAdapter {
public:
    // Wraps the real adapter; the callback runs only after a start that succeeded.
    DVDBurnAfterStart(DVDBurn* burner, std::function<void()> afterStart)
        : DVDBurnAdapter(burner), m_afterStart(std::move(afterStart))
    {
    }
    bool burnISOPath(const QString& path) override
    {
        const bool started = DVDBurnAdapter::burnISOPath(path);
        if (started && m_afterStart) {
            m_afterStart();
        }
        return started;
    }

private:
    std::function<void()> m_afterStart;
};

class BurnStepOnDrives : public BurnStep {
protected:
    void SetUp() override
    {
        BurnStep::SetUp();
        // Replaces the fixture's pattern file at the same path with an image made by
        // burntest::makeIso.
        ASSERT_TRUE(burntest::makeIso(folders.root(), iso, 2 * 1024 * 1024 + 77));
    }
    void TearDown() override
    {
        // Forgets the drive only if the test still holds it.
        if (device) {
            DRDevice::forgetPseudoDevice(device);
        }
    }
    void choose(const QString& target)
    {
        // A pseudo-drive writing to `target`; the ASSERT below returns from this helper only.
        device = DRDevice::pseudoDevice(target);
        ASSERT_TRUE(device) << qPrintable(target);
        dvdBurn.setDevice(device);
    }

    DVDBurn dvdBurn;
    DRDevicePtr device;
};

TEST_F(BurnStepOnDrives, WritesTheImageToTheChosenDrive)
{
    const QString target = folders.root() + "/disc.bin";
    choose(target);
    const ProductionResult result = burn(std::make_shared<DVDBurnAdapter>(&dvdBurn));
    EXPECT_TRUE(result.isSucceeded()) << qPrintable(result.toString());
    EXPECT_EQ(messages(), QStringList{"DVD Burn Success"});
    // The drive's file begins with the image's bytes; it may be longer.
    EXPECT_TRUE(burntest::readFile(target).startsWith(burntest::readFile(iso)));
}

TEST_F(BurnStepOnDrives, FailedWriteOffersRetryOnceTheDriveLooksBlank)
{
    // A pseudo-drive on /dev/full takes the burn and fails it; it still
    // looks blank and large afterwards, so Retry comes on.
    choose("/dev/full");
    auto intervals = fastIntervals();
    // Slow enough that Retry's first, off state is recorded before it comes on.
    intervals.sheetPoll = 400;
    flow.setBurnIntervals(intervals);
    QList<bool> seen;
    const ProductionResult result = burn(std::make_shared<DVDBurnAdapter>(&dvdBurn), [&] {
        installed.alerts->cancelFirstSheetOnceRetryIsOn(seen);
    });
    EXPECT_TRUE(result.isCancelled()) << qPrintable(result.toString());
    EXPECT_EQ(seen, (QList<bool>{false, true}));
    EXPECT_EQ(messages(), QStringList{"Burn Failed"});
}

TEST_F(BurnStepOnDrives, DriveForgottenOrCancelDuringTheBurnEndsItFailed)
{
    const QString target = folders.root() + "/disc.bin";
    for (const bool forget : {true, false}) {
        installed.alerts->alerts.clear();
        // A new workflow per pass with no window, so no state carries over from the first pass.
        BurnDVDWorkflow run;
        run.setBurnIntervals(fastIntervals());
        run.setInteraction(std::make_shared<SheetProductionInteraction>(nullptr));
        // A new pseudo-drive per pass; the copy captured below is the one the callback forgets.
        choose(target);
        const DRDevicePtr chosen = device;
        auto burnerThen = std::make_shared<DVDBurnAfterStart>(&dvdBurn, [&run, forget, chosen] {
            if (forget) {
                // Forgets the drive right after the burn starts, so the burn loses it while
                // running.
                DRDevice::forgetPseudoDevice(chosen);
            } else {
                run.cancel();
            }
        });
        std::future<ProductionResult> done =
            std::async(std::launch::async, [&] { return run.burn(iso, burnerThen); });
        ASSERT_TRUE(burntest::waitUntil([&] {
            return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        }));
        const ProductionResult result = done.get();
        EXPECT_FALSE(result.isSucceeded()) << forget;
        // Only the cancel pass counts as cancelled; a lost drive fails the step without cancelling
        // it.
        EXPECT_EQ(result.isCancelled(), !forget);
        EXPECT_TRUE(installed.alerts->sheets.isEmpty());
        ASSERT_EQ(messages(), QStringList{"DVD Burn Failed"}) << forget;
        const QString status = installed.alerts->alerts[0].content.informativeText;
        // Both ends are reported with a failed state, naming either the lost drive or the cancel.
        EXPECT_TRUE(status.contains("State = Failed;")) << qPrintable(status);
        EXPECT_TRUE(status.contains(forget ? "disappeared" : "cancelled")) << qPrintable(status);
        if (forget) {
            // Already forgotten, so it is dropped here and TearDown does not forget it a second
            // time.
            device.reset();
        }
    }
}

}  // namespace
