// How a save's new folder takes the project's place, through the launched
// shell and the program's own test executable run again as a child that
// saves (traced by strace, killed or failed on the way): in one exchange
// where the file system takes it, by two renames where it does not; a save
// cut between those renames where no locks are offered; a sync that fails
// after the swap told as the disk's error, not as a change on disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "ChildTestRun.h"
#include "ProjectSaveFixture.h"
#include "RecordingServices.h"
#include "TestSupport.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowController.h"
#include "storage/ProcessMark.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectStorage.h"
#include "storage/SaveWorkFolder.h"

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
// Either way the save is whole, and the marks that tie the two folders
// together are on the disk before the swap. A save killed right after its exchange,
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
        const QStringList renames = childCalls(
            ChildSaves, folder, {"rename", "renameat", "renameat2", "fsync", "fdatasync"});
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
        // Both marks of the swap (see SaveWorkFolder) on the disk before it.
        const qsizetype swap = c.refused ? aside : exchange;
        for (const QString& mark : {SaveWorkFolder::SwapFileName, SaveWorkFolder::AsideFileName}) {
            const qsizetype synced = renames.indexOf(QRegularExpression(
                "^f(data)?sync\\(\\d+<[^>]*/" + QRegularExpression::escape(mark) + ">\\) = 0"));
            EXPECT_GE(synced, 0) << qPrintable(mark) << "\n" << qPrintable(told);
            EXPECT_LT(synced, swap) << qPrintable(mark) << "\n" << qPrintable(told);
        }
        EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
        EXPECT_EQ(entriesOf(dir.path()).filter(".Swapped"), QStringList());
        if (exchange < 0) {
            continue;
        }

        // Killed at the rename after its exchange.
        const qsizetype next = renames.indexOf(QRegularExpression("^rename.*"), exchange + 1);
        ASSERT_GT(next, exchange) << qPrintable(told);
        childRenames(folder, renames[next].section('(', 0, 0), callNumber(renames, next));
        const QByteArray newest = readAll(folder + "/project.data");
        ASSERT_EQ(entriesOf(dir.path()).filter(".Swapped").filter(".saving-").size(), 1);
        ASSERT_TRUE(shell.openHandedOver(folder));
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
    ASSERT_TRUE(shell.openHandedOver(project));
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
    const QByteArray before = readAll(folder + "/project.data");
    traceOptions = QStringList{"-P", dir.path()};
    childCalls("ProjectSwapTest.DISABLED_ChildSavesTwiceThroughTheShell", folder, {"fsync"},
               "fsync:error=EIO");
    EXPECT_NE(readAll(folder + "/project.data"), before);
}

// Where the file system refuses locks as well as the exchange, a save
// killed between its two renames leaves no project folder, and a working
// folder whose owner marker no lock can judge: the process it names can.
// Once that process is gone, the next open brings the new folder back, with
// what the user keeps there; while it runs (here the marker names this
// process) the open brings nothing back and names the complete copies
// beside the project.
TEST_F(ProjectSwapTest, SaveCutBetweenItsRenamesWithoutLocks)
{
    if (!testsupport::isNoLocksChild()) {
        testsupport::rerunWithoutLocks("ProjectSwapTest.SaveCutBetweenItsRenamesWithoutLocks");
        return;
    }
    const struct Case {
        const char* name;
        bool running;
    } cases[]{{"its process gone", false}, {"its process running", true}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString("Cut%1.brisane").arg(number++);
        const QString folder = path(name);
        saveNewProject(folder);
        write(folder + "/notes.txt", "mine");
        testsupport::ShimmedVolumes volumes;
        volumes.refuseLocks = true;
        volumes.noExchange = true;
        childEnvironment = testsupport::shimmedVolumes(volumes);
        const QStringList renames = childRenames(folder);
        const qsizetype aside = renames.indexOf(QRegularExpression(
            "^rename.*\\(.*\"" + QRegularExpression::escape(folder) + "\", .*\\.old-.*"));
        ASSERT_GE(aside, 0) << renames.join("\n").toStdString();
        childRenames(folder, renames[aside].section('(', 0, 0), callNumber(renames, aside) + 1);
        ASSERT_FALSE(QFileInfo::exists(folder));
        const QStringList left = entriesOf(dir.path()).filter("." + name + ".");
        ASSERT_EQ(left.size(), 2) << left.join(" ").toStdString();
        const QString working = path(left.filter(".saving-").value(0));
        const QByteArray newest = readAll(working + "/project.data");
        ASSERT_FALSE(newest.isEmpty());
        if (c.running) {
            QFile owner(working + "/" + SaveWorkFolder::OwnerFileName);
            ASSERT_TRUE(owner.open(QIODevice::WriteOnly | QIODevice::Truncate));
            owner.write(ProcessMark::ofThisCopy());
        }

        alerts().alerts.clear();
        const bool opened = shell.openHandedOver(folder);
        if (c.running) {
            EXPECT_FALSE(QFileInfo::exists(folder));
            ASSERT_EQ(alerts().alerts.size(), 1) << alerts().messages().join("|").toStdString();
            const QString told = alerts().alerts.first().content.informativeText;
            for (const QString& copy : left) {
                EXPECT_TRUE(told.contains(path(copy))) << qPrintable(told);
            }
            EXPECT_EQ(entriesOf(dir.path()).filter("." + name + "."), left);
            continue;
        }
        EXPECT_TRUE(opened);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_EQ(readAll(folder + "/project.data"), newest);
        EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
        EXPECT_EQ(entriesOf(dir.path()).filter("." + name + "."), QStringList());
        EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());
    }
}

// Run only as the child of the test below: saves the project through the
// storage's door, a note written into the project folder right before its
// swap; the note must be in the saved project.
TEST_F(ProjectSwapTest, DISABLED_ChildSavesANoteWrittenAtItsSwap)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    ASSERT_FALSE(project.isEmpty());
    ProjectStorage::Opened opened = ProjectStorage::open(project);
    ASSERT_TRUE(opened.roots) << qPrintable(opened.error);
    ProjectDocument::setBeforeSwap(
        [](const QString& folder) { write(folder + "/late.txt", "written at the swap"); });
    const ProjectStorage::Saved saved = ProjectStorage::save(
        *opened.roots, project, ProjectStorage::MissingFiles::Refuse, std::move(opened.folder));
    EXPECT_EQ(saved.outcome, ProjectStorage::Outcome::Saved) << qPrintable(saved.error);
    EXPECT_EQ(readAll(project + "/late.txt"), "written at the swap");
}

// A save or an open that begins while another copy's save of the project is
// between its swap and its late carry (here that copy is stopped by strace
// right after it renamed the previous folder aside) leaves that previous
// folder alone: what was written into the project at the other copy's swap
// is carried over once it goes on, and this copy, whose save waited for its
// turn or whose open removed no leftovers meanwhile, keeps it too. The
// save, once it has its turn, removes what a killed save left.
TEST_F(ProjectSwapTest, ASaveOrOpenBegunDuringAnothersSwapLeavesItsPreviousFolder)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "a save" : "an open");
        const QString name = save ? "Busy" : "Opened";
        const QString folder = path(name + ".brisane");
        saveNewProject(folder);
        const QString childTest = "ProjectSwapTest.DISABLED_ChildSavesANoteWrittenAtItsSwap";
        const QStringList renames = childCalls(childTest, folder, {"renameat2"});
        const qsizetype aside = renames.indexOf(QRegularExpression(
            "^renameat2\\(.*\\.saving-[A-Za-z0-9]{6}\", .*\\." + name + "\\.brisane\\.old-0\".*"));
        ASSERT_GE(aside, 0) << renames.join("\n").toStdString();
        QFile::remove(folder + "/late.txt");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ChildProjectVariable, folder);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            "strace",
            {"-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat2", "-e",
             QString("inject=renameat2:signal=SIGSTOP:when=%1").arg(callNumber(renames, aside)),
             QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
             "--gtest_filter=" + childTest});
        ASSERT_TRUE(child.waitForStarted()) << "strace is needed";
        const QString setAside = path("." + name + ".brisane.old-0");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(setAside + "/late.txt"), 60000);

        if (save) {
            // What a killed save left meanwhile goes at the end of this
            // copy's save, which finds the save lock held as it begins.
            write(path(".Busy.brisane.saving-k1lled") + "/" + SaveWorkFolder::OwnerFileName, "");
            // This copy's save begins, and waits for its turn to swap.
            shell.controller()->setDocumentEdited(true);
            delegate()->saveProjectAction();
            auto* cancel = shell.controller()->saveWindow()->findChild<QPushButton*>("saveCancel");
            ASSERT_TRUE(cancel);
            QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible(), 60000);
        } else {
            delegate()->openNewProject();
            ASSERT_TRUE(shell.openHandedOver(folder));
        }
        EXPECT_EQ(readAll(setAside + "/late.txt"), "written at the swap");

        // The other copy goes on.
        QString stopped;
        ASSERT_EQ(
            testsupport::runProgram("pgrep", {"-P", QString::number(child.processId())}, &stopped),
            0);
        ::kill(static_cast<pid_t>(stopped.trimmed().toLongLong()), SIGCONT);
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0) << "the other copy's save lost its note";
        waitIdle();
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_EQ(readAll(folder + "/late.txt"), "written at the swap");
        EXPECT_EQ(entriesOf(dir.path()).filter("." + name), QStringList());
    }
}

// Run only as the child of the test below: opens the project in the
// launched shell and saves a change.
TEST_F(ProjectSwapTest, DISABLED_ChildOpensAndSavesThroughTheShell)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(shell.openHandedOver(project));
    QList<std::shared_ptr<DVDPage>> pages = delegate()->dvd()->pageArray();
    pages << std::make_shared<DVDPage>();
    delegate()->dvd()->setPageArray(pages);
    saveAgain();
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
}

// An open and a save each look at the folders beside the project once, and
// their steps go by that look: the owner of a folder named as a save's
// working folder is asked once by the open and once by the save. Such
// folders and previous folders that no save marked (the user's own, or an
// earlier version's) stay as they are.
TEST_F(ProjectSwapTest, AnOpenAndASaveLookAtTheProjectsSiblingsOnceEach)
{
    const QString folder = path("Looked.brisane");
    saveNewProject(folder);
    // A first save leaves no mark of its swap either.
    EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());
    const QString working = path(".Looked.brisane.saving-abc123");
    const QString aside = path(".Looked.brisane.old-7");
    write(working + "/mine.txt", "mine");
    write(aside + "/mine.txt", "mine too");
    delegate()->openNewProject();
    everyThread = true;
    const QStringList opened = childCalls(
        "ProjectSwapTest.DISABLED_ChildOpensAndSavesThroughTheShell", folder, {"openat"});
    const QStringList asked = opened.filter(working + "/" + SaveWorkFolder::OwnerFileName);
    EXPECT_EQ(asked.size(), 2) << qPrintable(asked.join("\n"));
    EXPECT_EQ(readAll(working + "/mine.txt"), "mine");
    EXPECT_EQ(readAll(aside + "/mine.txt"), "mine too");
    EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());
    EXPECT_EQ(entriesOf(dir.path()).filter(".Looked"),
              QStringList({".Looked.brisane.old-7", ".Looked.brisane.saving-abc123"}));
}

}  // namespace
