// How a save's new folder takes the project's place, through the launched
// shell and the program's own test executable run again as a child that
// saves (traced by strace, killed or failed on the way): in one exchange
// where the file system takes it, by two renames where it does not; a sync
// that fails after the swap told as the disk's error, not as a change on
// disk.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "ChildTestRun.h"
#include "ProjectSaveFixture.h"
#include "RecordingServices.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "shell/AppDelegate.h"

namespace {

using namespace savetest;

const QString ChildSaves = "ProjectSaveSafetyTest.DISABLED_ChildSavesTheProject";

class ProjectSwapTest : public ProjectSaveFixture {
protected:
    // The renames of ChildSaves's save of `project` (see childCalls).
    QStringList childRenames(const QString& project, const QString& call = {}, int cut = 0) const
    {
        return childCalls(ChildSaves, project, {"rename", "renameat", "renameat2"},
                          cut > 0 ? killAt(call, cut) : QString(), cut > 0);
    }
};

// Where the file system takes it (ext4, xfs, btrfs, tmpfs) a save puts its
// new folder in the project's place in one exchange of the two names, so
// that the project's name never leads nowhere; where it refuses that (exFAT,
// FUSE volumes, network shares; here a preloaded library refuses it as they
// do), the previous folder is renamed aside and the new one into place.
// Either way the save is whole. A save killed right after its exchange,
// before it renamed the previous folder aside, leaves nothing once the
// project is opened again.
TEST_F(ProjectSwapTest, SwapIsOneExchangeWhereTheVolumeTakesIt)
{
    const struct Case {
        const char* name;
        bool refused;
    } cases[]{{"the exchange taken", false}, {"the exchange refused", true}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("Swapped%1.brisane").arg(number++));
        saveNewProject(folder);
        write(folder + "/notes.txt", "mine");
        testsupport::ShimmedVolumes volumes;
        volumes.noExchange = c.refused;
        childEnvironment = testsupport::shimmedVolumes(volumes);
        const QString project = QRegularExpression::escape(folder);
        const QString working = "\\.saving-[A-Za-z0-9]{6}\"";
        const QStringList renames = childRenames(folder);
        const qsizetype exchange = renames.indexOf(QRegularExpression(
            "^renameat2\\(.*" + working + ", .*\"" + project + "\", RENAME_EXCHANGE\\) = 0"));
        const qsizetype aside = renames.indexOf(
            QRegularExpression("^rename.*\\(.*\"" + project + "\", .*\\.old-\\d+\".* = 0"));
        const qsizetype into = renames.indexOf(QRegularExpression(
            "^rename.*\\(.*" + working + ", .*\"" + project + "\"(, RENAME_NOREPLACE)?\\) = 0"));
        const QString told = renames.join("\n");
        EXPECT_EQ(exchange >= 0, !c.refused) << qPrintable(told);
        EXPECT_EQ(aside >= 0, c.refused) << qPrintable(told);
        EXPECT_EQ(into >= 0, c.refused) << qPrintable(told);
        EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
        EXPECT_EQ(entriesOf(dir.path()).filter(".Swapped"), QStringList());
        if (exchange < 0) {
            continue;
        }

        // Killed at the rename after its exchange.
        childRenames(folder, renames[exchange + 1].section('(', 0, 0),
                     callNumber(renames, exchange + 1));
        const QByteArray newest = readAll(folder + "/project.data");
        ASSERT_EQ(entriesOf(dir.path()).filter(".Swapped").filter(".saving-").size(), 1);
        ASSERT_TRUE(delegate()->AppDelegate::applicationOpenFile(folder));
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_EQ(readAll(folder + "/project.data"), newest);
        EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
        EXPECT_EQ(entriesOf(dir.path()).filter(".Swapped"), QStringList());
        EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());
    }
}

// Run only as the child of the test below: opens the project in the
// launched shell and saves a change twice; the sync of the folder the
// project lies in fails each time, after the swap.
TEST_F(ProjectSwapTest, DISABLED_ChildSavesTwiceThroughTheShell)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(delegate()->AppDelegate::applicationOpenFile(project));
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        alerts().alerts.clear();
        // A change of its own: what it writes differs each time.
        QList<std::shared_ptr<DVDPage>> pages = delegate()->dvd()->pageArray();
        pages << std::make_shared<DVDPage>();
        delegate()->dvd()->setPageArray(pages);
        saveAgain();
        ASSERT_EQ(alerts().alerts.size(), 1) << alerts().messages().join("|").toStdString();
        const AlertContent told = alerts().alerts.first().content;
        EXPECT_TRUE(told.message.contains("could not be saved")) << qPrintable(told.message);
        EXPECT_TRUE(told.informativeText.contains(QString::fromLocal8Bit(std::strerror(EIO))))
            << qPrintable(told.informativeText);
    }
}

// A sync that fails after the swap (EIO at the sync of the folder the
// project lies in) fails the save with the disk's error; the project's
// change is this copy's own, not someone else's: the shell asks no "changed
// on disk" question, then or at the next save.
TEST_F(ProjectSwapTest, FailedSyncAfterTheSwapIsTheDisksError)
{
    const QString folder = path("Synced.brisane");
    saveNewProject(folder);
    delegate()->openNewProject();
    const ino_t before = inodeOf(folder + "/project.data");
    traceOptions = QStringList{"-P", dir.path()};
    childCalls("ProjectSwapTest.DISABLED_ChildSavesTwiceThroughTheShell", folder, {"fsync"},
               "fsync:error=EIO");
    EXPECT_NE(inodeOf(folder + "/project.data"), before);
}

}  // namespace
