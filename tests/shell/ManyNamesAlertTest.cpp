// An alert that names many files, as the launched shell shows it with real
// message boxes: a save that finds 67 of the project's files missing names
// a few in its text and the others by their number, keeps every name in
// its details, stays within the screen with its buttons on it, and Escape
// (or the window's close) answers it as Cancel, which writes nothing.
//
// When BRISANE_TEST_ARTIFACTS names a folder, a picture of the alert is
// written there.

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "ProjectSaveFixture.h"
#include "common/widgets/AlertService.h"

namespace {

using namespace savetest;

constexpr int Pictures = 67;

class ManyNamesAlertTest : public ProjectSaveFixture {
protected:
    void TearDown() override
    {
        AlertService::install(shell.services.alerts);
        ProjectSaveFixture::TearDown();
    }

    // A project of `count` user button pictures, saved into `folder`.
    void saveProjectOfPictures(const QString& folder, int count)
    {
        delegate()->openNewProject();
        DVDResource::ButtonList buttons;
        for (int i = 0; i < count; ++i) {
            QImage image(16, 12, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 5, 200, 200));
            const QString file = path(QString("button %1.png").arg(i, 2, 10, QChar('0')));
            ASSERT_TRUE(image.save(file));
            auto button = CustomButtonImageResource::createCustomButtonResourceWithPath(file);
            ASSERT_TRUE(button);
            buttons.append(button);
        }
        delegate()->dvd()->setCustomButtonImageResourceArray(buttons);
        answers.append(folder);
        saveAgain();
        ASSERT_TRUE(QFileInfo(folder + "/project.data").isFile());
    }

    QStringList copies() const
    {
        QStringList paths;
        for (const auto& resource : delegate()->dvd()->customButtonImageResourceArray()) {
            const auto button = std::dynamic_pointer_cast<CustomButtonImageResource>(resource);
            paths.append(button ? button->fileSource()->path() : QString());
        }
        return paths;
    }

    static QMessageBox* shownAlert()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }
};

TEST_F(ManyNamesAlertTest, SixtySevenMissingFilesFitTheScreenAndEscapeCancels)
{
    const QString folder = path("Many.brisane");
    ASSERT_NO_FATAL_FAILURE(saveProjectOfPictures(folder, Pictures));
    const QStringList lost = copies();
    ASSERT_EQ(lost.size(), Pictures);
    for (const QString& copy : lost) {
        ASSERT_TRUE(QFile::remove(copy)) << qPrintable(copy);
    }
    const QByteArray before = readAll(folder + "/project.data");
    AlertService::install(nullptr);

    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "the window's close" : "Escape");
        saveAgain();
        QMessageBox* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = shownAlert()) != nullptr; }, 10000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_TRUE(box->text().contains("67 file(s)")) << qPrintable(box->text());
        const QString text = box->informativeText();
        const auto named = std::count_if(lost.begin(), lost.end(),
                                         [&](const QString& copy) { return text.contains(copy); });
        EXPECT_EQ(named, 5) << qPrintable(text);
        EXPECT_TRUE(text.contains("and 62 more")) << qPrintable(text);
        for (const QString& copy : lost) {
            EXPECT_TRUE(box->detailedText().contains(copy)) << qPrintable(copy);
        }

        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(screen.height(), 900) << "the screen is no taller than a laptop's";
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        for (QAbstractButton* button : box->buttons()) {
            const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(screen.contains(shown))
                << qPrintable(button->text()) << " at " << shown.y() << " of " << screen.height();
        }
        if (!byClose) {
            testsupport::writeArtifact(box->grab().toImage(), "alert-67-missing-files.png");
        }

        if (byClose) {
            box->close();
        } else {
            QTest::keyClick(box, Qt::Key_Escape);
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return shownAlert() == nullptr; }, 5000))
            << "the alert was not answered";
        waitIdle();
        EXPECT_EQ(readAll(folder + "/project.data"), before) << "Cancel saves nothing";
        EXPECT_TRUE(shell.controller()->isDocumentEdited());
    }
}

}  // namespace
