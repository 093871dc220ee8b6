// Alerts as message boxes: the answer codes of the three buttons, a sheet
// that does not wait and whose buttons are enabled later (from any thread),
// and a sheet its owner takes away.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <thread>

#include "common/widgets/WidgetAlertService.h"

namespace {

// The titles are the default, alternate and other buttons in that order, so pressing Save, Don't
// Save and Cancel answers 1, 0 and -1.
const AlertContent kSave{"Do you want to save the changes made to the document?",
                         "Your changes will be lost if you don't save them.", "Save", "Don't Save",
                         "Cancel"};

// Matches on the button's visible text and answers null when no button has it, so a caller that
// clicks the result needs the title to be on the box.
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == title) {
            return button;
        }
    }
    return nullptr;
}

// Pumps events in slices of at most 20 ms until done holds or the time runs out, then asks done
// once more so a result reached at the last moment still counts.
template <typename Predicate>
bool waitUntil(Predicate done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Boxes removed with deleteLater only go when deferred deletes are sent; without this,
        // findChildren would keep finding a box that has already ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

TEST(WidgetAlertServiceTest, runAlertAnswersTheReturnCodeOfThePressedButton)
{
    struct Case {
        const char* press;
        int expected;
    };
    const Case cases[] = {{"Save", 1}, {"Don't Save", 0}, {"Cancel", -1}};
    QWidget window;
    window.show();
    WidgetAlertService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        QStringList seen;
        // A zero timer fires only once runAlert's modal loop is running, so the box is the active
        // modal widget by then; the lambda records its texts, checks that it is a window-modal
        // child of the window, then presses the case's button.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen << box->text() << box->informativeText();
            EXPECT_EQ(box->parentWidget(), &window);
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            EXPECT_EQ(box->buttons().size(), 3);
            buttonTitled(box, c.press)->click();
        });
        // runAlert blocks until the click above ends its loop, and answers that button's code.
        EXPECT_EQ(service.runAlert(kSave, &window), c.expected);
        EXPECT_EQ(seen, (QStringList{kSave.message, kSave.informativeText}));
    }
}

TEST(WidgetAlertServiceTest, anAlertWithoutButtonTitlesHasOneOk)
{
    WidgetAlertService service;
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // With no parent window the box is application modal instead of window modal.
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), "OK");
        box->buttons().first()->click();
    });
    // All-empty button titles still give one OK button, which answers 1.
    EXPECT_EQ(service.runAlert({"DVD Burn Success", "", "", "", ""}, nullptr), 1);

    // Closed without a button (Escape with no other button): the other code.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->reject();
    });
    // Rejecting answers -1 here even though Cancel, had it been pressed, would answer 0.
    EXPECT_EQ(service.runAlert({"Burn Failed", "", "Retry", "Cancel", ""}, nullptr), -1);
}

TEST(WidgetAlertServiceTest, aSheetReturnsAtOnceAndItsButtonsFollowLaterChanges)
{
    QWidget window;
    window.show();
    WidgetAlertService service;
    QList<int> ended;
    // beginAlertSheet answers at once with a handle; the callback gets the code once a button is
    // pressed.
    const auto sheet = service.beginAlertSheet(
        {"Burn Failed", "It maybe caused by the DVD Disc or the DVD Driver.", "Retry", "Cancel",
         ""},
        &window, [&](int code) { ended << code; });
    ASSERT_FALSE(sheet->hasEnded());
    // The sheet is not the active modal widget, so the box is found among the window's children.
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox* box = boxes.first();
    EXPECT_TRUE(box->isVisible());
    // An empty third title gives no button, which leaves two.
    EXPECT_EQ(box->buttons().size(), 2);
    QAbstractButton* retry = buttonTitled(box, "Retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());

    // The waiting thread turns Retry off and on; the box follows on its own thread.
    std::thread([&] { sheet->setButtonEnabled(AlertService::DefaultReturn, false); }).join();
    // A change made on another thread reaches the box only through events, so the test pumps them
    // before checking.
    EXPECT_TRUE(waitUntil([&] { return !retry->isEnabled(); }));
    std::thread([&] { sheet->setButtonEnabled(AlertService::DefaultReturn, true); }).join();
    EXPECT_TRUE(waitUntil([&] { return retry->isEnabled(); }));
    // A change made on the main thread is waited for too, so the test does not rely on it being
    // applied at once.
    sheet->setButtonEnabled(AlertService::DefaultReturn, false);
    EXPECT_TRUE(waitUntil([&] { return !retry->isEnabled(); }));

    // Cancel is the alternate button: its code is 0, and the callback hears it exactly once.
    buttonTitled(box, "Cancel")->click();
    EXPECT_TRUE(waitUntil([&] { return sheet->hasEnded(); }));
    EXPECT_EQ(sheet->returnCode(), AlertService::AlternateReturn);
    EXPECT_EQ(ended, QList<int>{0});
    // The box goes; a late change from the waiting thread is harmless.
    EXPECT_TRUE(waitUntil([&] { return window.findChildren<QMessageBox*>().isEmpty(); }));
    // Once the box has gone, this must not touch it; processing events afterwards runs any queued
    // change.
    sheet->setButtonEnabled(AlertService::DefaultReturn, true);
    QCoreApplication::processEvents();
}

TEST(WidgetAlertServiceTest, aSheetDismissedByItsOwnerGoesWithoutAnAnswer)
{
    QWidget window;
    window.show();
    WidgetAlertService service;
    QList<int> ended;
    const auto sheet = service.beginAlertSheet({"Burn Failed", "", "Retry", "Cancel", ""}, &window,
                                               [&](int code) { ended << code; });
    // Turned off on the main thread right after it began: off before the
    // box is ever drawn.
    sheet->setButtonEnabled(AlertService::DefaultReturn, false);
    // The box exists as soon as beginAlertSheet returns.
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(buttonTitled(boxes.first(), "Retry")->isEnabled());

    // The waiting thread gives up on the answer: the box goes, no answer comes.
    std::thread([&] { sheet->dismiss(); }).join();
    // dismiss ends the sheet before it returns, with OtherReturn as its code, and the callback is
    // never called.
    EXPECT_TRUE(sheet->hasEnded());
    EXPECT_EQ(sheet->returnCode(), AlertService::OtherReturn);
    EXPECT_TRUE(waitUntil([&] { return window.findChildren<QMessageBox*>().isEmpty(); }));
    EXPECT_TRUE(ended.isEmpty());
    // A second dismiss changes nothing, and end answers false because the sheet has already ended.
    sheet->dismiss();
    EXPECT_FALSE(sheet->end(AlertService::DefaultReturn));
}

// Escape answers an alert as the button that changes nothing: the other
// button, the one the alert names for it, or the only one. A text of more
// lines than half the screen holds shows those that fit, with the whole of
// it in the details, and the box stays within the screen.
TEST(WidgetAlertServiceTest, escapeAnswersAsCancelAndALongTextStaysOnTheScreen)
{
    // Two hundred path lines push the informative text past 1000 characters, which turns on the
    // long-text checks below.
    QStringList lines;
    for (int i = 0; i < 200; ++i) {
        lines << QString("/home/me/Videos/clip %1.mp4").arg(i);
    }
    AlertContent missing{"200 files are missing.", lines.join('\n'), "Cancel", "Save Without Them",
                         ""};
    // escapeReturn picks the code Escape gives; missing names the default button and fonts names
    // the alternate one.
    missing.escapeReturn = AlertService::DefaultReturn;
    AlertContent fonts{"No font here can show some subtitles.", "", "Continue Burn", "Stop Burn",
                       ""};
    fonts.escapeReturn = AlertService::AlternateReturn;
    struct Case {
        const char* what;
        AlertContent alert;
        int expected;
    };
    const Case cases[] = {
        {"the other button", kSave, AlertService::OtherReturn},
        {"the only button", {"DVD Burn Success", "", "OK", "", ""}, AlertService::DefaultReturn},
        {"the default button named", missing, AlertService::DefaultReturn},
        {"the alternate button named", fonts, AlertService::AlternateReturn},
    };
    QWidget window;
    window.show();
    WidgetAlertService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> ended;
        service.beginAlertSheet(c.alert, &window, [&](int code) { ended << code; });
        const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
        ASSERT_EQ(boxes.size(), 1);
        QMessageBox* box = boxes.first();
        // Waiting until the box is exposed gives it a real frame geometry to measure against the
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        // Only the long text is cut to the lines that fit, with the whole text kept in the
        // details.
        if (c.alert.informativeText.size() > 1000) {
            EXPECT_LT(box->informativeText().count('\n'), 100) << "the lines that fit";
            EXPECT_EQ(box->detailedText(), c.alert.informativeText);
        }
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 2000)) << "Escape did nothing";
        EXPECT_EQ(ended, QList<int>{c.expected});
        // When Escape did nothing, done(0) closes the box so that the next case starts with none.
        if (ended.isEmpty()) {
            box->done(0);
        }
        EXPECT_TRUE(waitUntil([&] { return window.findChildren<QMessageBox*>().isEmpty(); }));
    }
}

TEST(AlertSheetTest, endsOnceWithTheFirstAnswer)
{
    // A sheet built on its own has no box; before any answer its code is OtherReturn.
    AlertSheet sheet({"m", "", "Retry", "Cancel", ""});
    EXPECT_FALSE(sheet.hasEnded());
    EXPECT_EQ(sheet.returnCode(), AlertService::OtherReturn);
    // The first end wins; the second answers false and leaves DefaultReturn as the code.
    EXPECT_TRUE(sheet.end(AlertService::DefaultReturn));
    EXPECT_FALSE(sheet.end(AlertService::AlternateReturn));
    EXPECT_TRUE(sheet.hasEnded());
    EXPECT_EQ(sheet.returnCode(), AlertService::DefaultReturn);
}

}  // namespace
