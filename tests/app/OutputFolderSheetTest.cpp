// The output folder at the burn settings sheet, through the program's own
// windows: a clip imported through the title list and the project saved,
// then the sheet opened by the Burn button and a folder chosen through its
// folder panel. A folder nothing can be written into (a read-only volume,
// which binds the superuser too) and a folder inside the open project's
// folder, which the project's saves write anew, are refused in the status
// with the reason in words, Start disabled, before anything is encoded; a
// folder beside the project is "Ready to burn".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "ChildTestRun.h"
#include "LaunchedShellTest.h"
#include "TestSupport.h"
#include "production/BurnDVDWorkflow.h"
#include "shell/AppDelegate.h"
#include "shell/BurnSettingWindow.h"
#include "shell/MainWindowController.h"
#include "shell/core/BurnSettingRules.h"
#include "shell/core/DiscModelBuilder.h"

namespace {

using namespace BurnSettingRules;

class OutputFolderSheetTest : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        AppDelegate::setProjectChooser(
            [this](AppDelegate::ProjectPanel, QWidget*) { return saved; });
        const QString media = shell->folders.root() + "/media";
        ASSERT_TRUE(QDir().mkpath(media));
        ASSERT_TRUE(testsupport::makeTestClip(media + "/clip.mp4", 1.2));
        import({media + "/clip.mp4"}, &ListEditViewController::addVideoToListAction, 1);
        saved = shell->folders.root() + "/Holiday.brisane";
        delegate()->saveProjectAction();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !delegate()->isBusy(); }, 60000));
        ASSERT_EQ(delegate()->existedProjectPath(), saved);
    }
    void TearDown() override
    {
        AppDelegate::setProjectChooser(nullptr);
        LaunchedShellTest::TearDown();
    }

    AppDelegate* delegate() const { return shell->delegate.get(); }

    // The sheet as the Burn button opens it, `folder` chosen in its panel
    // for the output `kind`.
    BurnSettingWindow* chooseOutput(const QString& folder, int kind)
    {
        QTest::mouseClick(shell->controller()->burnButton(), Qt::LeftButton);
        BurnSettingWindow* sheet = shell->controller()->burnSettingWindow();
        EXPECT_TRUE(sheet->isVisible());
        sheet->setBurnType(kind);
        sheet->setFolderChooser([folder](QWidget*) { return folder; });
        sheet->chooseFolderAction();
        EXPECT_EQ(sheet->selectedDir(), folder);
        return sheet;
    }

    // The sheet refuses the folder with `reason`; Start does nothing.
    void expectRefused(BurnSettingWindow& sheet, const QString& reason)
    {
        EXPECT_TRUE(sheet.statusString().contains(reason)) << qPrintable(sheet.statusString());
        EXPECT_TRUE(sheet.statusString().contains(QDir::toNativeSeparators(sheet.selectedDir())))
            << "names the folder";
        EXPECT_EQ(sheet.statusColor(), QColor(Qt::red));
        EXPECT_FALSE(sheet.startButton()->isEnabled());
        QTest::mouseClick(sheet.startButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.dvdBurner(), nullptr) << "nothing started";
        EXPECT_TRUE(sheet.isVisible());
    }

    QString saved;
};

TEST_F(OutputFolderSheetTest, AFolderInsideTheOpenProjectIsRefused)
{
    const QString elsewhere = shell->folders.root() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(saved, elsewhere + "/project-link"));
    ASSERT_TRUE(QDir().mkpath(saved + "/discs"));
    // Named like the project folder, but beside it.
    const QString beside = saved + "-discs";
    ASSERT_TRUE(QDir().mkpath(beside));
    const struct {
        QString folder;
        bool refused;
    } cases[] = {
        {saved, true},   {saved + "/discs", true}, {elsewhere + "/project-link", true},
        {beside, false}, {elsewhere, false},
    };
    for (const auto& c : cases) {
        for (int kind : {BurnFolder, BurnPackage, BurnIso}) {
            SCOPED_TRACE(qPrintable(QString("%1, kind %2").arg(c.folder).arg(kind)));
            BurnSettingWindow* sheet = chooseOutput(c.folder, kind);
            if (c.refused) {
                expectRefused(*sheet, "is inside the open project");
            } else {
                EXPECT_EQ(sheet->statusString(), ReadyToBurn);
                EXPECT_TRUE(sheet->startButton()->isEnabled());
            }
            sheet->cancelBurnAction();
        }
    }
}

TEST_F(OutputFolderSheetTest, AReadOnlyVolumeIsRefusedWithTheReason)
{
    if (!testsupport::isOwnMountsChild()) {
        testsupport::rerunWithOwnMounts(
            "OutputFolderSheetTest.AReadOnlyVolumeIsRefusedWithTheReason");
        return;
    }
    const QString volume = shell->folders.root() + "/read-only";
    ASSERT_TRUE(QDir().mkpath(volume));
    ASSERT_TRUE(testsupport::mountReadOnlyTmpfs(volume));
    for (int kind : {BurnFolder, BurnPackage, BurnIso}) {
        SCOPED_TRACE(kind);
        BurnSettingWindow* sheet = chooseOutput(volume, kind);
        expectRefused(*sheet, "Nothing can be written into");
        EXPECT_TRUE(sheet->statusString().contains("Read-only file system"))
            << qPrintable(sheet->statusString());
        if (kind == BurnIso) {
            testsupport::writeArtifact(sheet->grab().toImage(), "burn-sheet-read-only-folder.png");
        }
        sheet->cancelBurnAction();
    }
    // The disc output writes its image elsewhere: the folder does not count.
    BurnSettingWindow* sheet = chooseOutput(volume, BurnDisc);
    EXPECT_FALSE(sheet->statusString().contains("Nothing can be written into"));
    sheet->cancelBurnAction();
    // Production itself, whoever runs it, refuses before anything is made.
    const auto dvd = DiscModelBuilder(delegate()->dvd()).getDVDObj();
    ASSERT_TRUE(dvd);
    BurnDVDWorkflow flow;
    const ProductionResult made = flow.make(dvd, volume + "/Disc");
    EXPECT_TRUE(made.isFailed());
    EXPECT_TRUE(made.reason().contains("Nothing can be written into")) << qPrintable(made.reason());
    EXPECT_EQ(QDir(volume).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace
