// What a save of a project folder must never do when it meets another
// save or a failing disk, through the launched shell's Save and open: wait
// on anything but another save of the same project (a wait the user may
// cancel), lose the only copy of a file when it fails before its commit,
// or name the files of a read-only disk as missing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <thread>

#include "ChildTestRun.h"
#include "ExfatVolume.h"
#include "ProjectSaveSafetyTest.h"
#include "ProjectSaving.h"
#include "RecordingServices.h"
#include "ShellLaunch.h"
#include "TestSupport.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDFileSource.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowController.h"
#include "storage/EarlierLeftovers.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectSave.h"
#include "storage/ProjectStorage.h"

using namespace savetest;

namespace {

// Whether something else holds an exclusive lock on the folder `path`.
bool isLockedElsewhere(const QString& path)
{
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool locked = folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) != 0;
    if (folder >= 0) {
        ::close(folder);
    }
    return locked;
}

}  // namespace

// Another program holding a lock on the folder the project lies in (here
// util-linux's flock) holds up no save.
TEST_F(ProjectSaveSafetyTest, AForeignLockOnTheFolderHoldsUpNoSave)
{
    const QString folder = path("Free.brisane");
    saveNewProject(folder);
    QProcess holder;
    holder.start("flock", {"--exclusive", dir.path(), "cat"});
    ASSERT_TRUE(holder.waitForStarted()) << "flock (util-linux) is needed";
    QTRY_VERIFY_WITH_TIMEOUT(isLockedElsewhere(dir.path()), 30000);

    const QByteArray before = readAll(folder + "/project.data");
    delegate()->dvd()->setCustomButtonImageResourceArray({});
    saveAgain();
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_NE(readAll(folder + "/project.data"), before);
    EXPECT_TRUE(isLockedElsewhere(dir.path()));
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(30000));
}

// Run only as the child of the tests below: starts a save of the project
// and stops it right before its commit, holding the project's save lock,
// marking that it got there, until it is killed.
TEST_F(ProjectSaveSafetyTest, DISABLED_ChildStopsBeforeItsCommit)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    const QString marker = qEnvironmentVariable(ChildMarkerVariable);
    ASSERT_FALSE(project.isEmpty());
    QString error;
    const auto roots = ProjectDocument::loadDocumentAtPath(project, &error);
    ASSERT_TRUE(roots) << qPrintable(error);
    ProjectDocument::setBeforeCommit([&](const QString&) {
        QFile(marker).open(QIODevice::WriteOnly);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    testsupport::saveProject(*roots, project, &error);
}

// A copy whose save of one project stands still before its commit holds up no
// save of another project in the same folder; a save of the same project
// says in its sheet that it waits, and Cancel ends it with nothing written.
// Once that copy is gone the project saves again.
TEST_F(ProjectSaveSafetyTest, ASaveWaitsOnlyForAnotherSaveOfTheSameProject)
{
    const QString other = path("Other.brisane");
    saveNewProject(other);
    const QString held = path("Held.brisane");
    saveNewProject(held);
    const QString marker = path("committing");
    QProcess child;
    startStoppingChild(child, held, marker,
                       "ProjectSaveSafetyTest.DISABLED_ChildStopsBeforeItsCommit");
    ASSERT_FALSE(HasFatalFailure());

    // The same project: the sheet tells why it waits; Cancel writes nothing.
    const QByteArray before = readAll(held + "/project.data");
    const QStringList beside = entriesOf(dir.path());
    delegate()->dvd()->setCustomButtonImageResourceArray({});
    shell.controller()->setDocumentEdited(true);
    delegate()->saveProjectAction();
    QDialog* sheet = shell.controller()->saveWindow();
    auto* text = sheet->findChild<QLabel*>("saveText");
    auto* cancel = sheet->findChild<QPushButton*>("saveCancel");
    ASSERT_TRUE(text && cancel);
    QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible(), 60000);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(text->text().contains("Another save of this project is under way"))
        << qPrintable(text->text());
    testsupport::writeArtifact(sheet->grab().toImage(), "save-waits-sheet.png");
    QTest::mouseClick(cancel, Qt::LeftButton);
    waitIdle();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(readAll(held + "/project.data"), before);
    EXPECT_EQ(entriesOf(dir.path()), beside);
    EXPECT_TRUE(shell.controller()->isDocumentEdited());

    // Another project in the same folder saves meanwhile.
    ASSERT_TRUE(shell.openHandedOver(other));
    const QByteArray otherBefore = readAll(other + "/project.data");
    delegate()->dvd()->setCustomButtonImageResourceArray({});
    saveAgain();
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_NE(readAll(other + "/project.data"), otherBefore);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_EQ(child.state(), QProcess::Running);

    // Killed, its hold goes with it.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_TRUE(shell.openHandedOver(held));
    delegate()->dvd()->setCustomButtonImageResourceArray({});
    saveAgain();
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_NE(readAll(held + "/project.data"), before);
    EXPECT_EQ(entriesOf(dir.path()).filter("Held"), QStringList{"Held.brisane"});
}

namespace {

const char* const WayVariable = "BRISANE_TEST_FAILING_WAY";

}  // namespace

// On a volume without hard links (a stick; here a preloaded library makes
// it so), with the user's original of a picture deleted, the project's copy
// is its only copy. A save that fails before its commit (here its
// "project.data" cannot be written) keeps it whatever else goes wrong
// meanwhile: another program makes a folder at the copy's name, a cleaner
// of empty folders removes the copies' folder, or a rename into the
// project's copies' folder answers EIO. The project opens whole after.
TEST_F(ProjectSaveSafetyTest, AFailedSaveKeepsTheOnlyCopyOfAPicture)
{
    const QString way = qEnvironmentVariable(WayVariable);
    if (way.isEmpty()) {
        for (const QString each : {"folder at its name", "folder removed", "rename EIO"}) {
            SCOPED_TRACE(each.toStdString());
            testsupport::ShimmedVolumes volumes;
            volumes.noHardLinks = true;
            if (each == "rename EIO") {
                volumes.failingRenames = "Only.brisane/dvd-file/";
            }
            testsupport::rerunOnShimmedVolumes(
                "ProjectSaveSafetyTest.AFailedSaveKeepsTheOnlyCopyOfAPicture", volumes,
                {{WayVariable, each}});
        }
        return;
    }
    const QString folder = path("Only.brisane");
    saveNewProject(folder);
    const QString copy = buttonCopy();
    const QByteArray picture = readAll(copy);
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(QFile::remove(path("button.png")));
    // A new picture beside it, whose copy the save writes first.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path("other.png")));
    auto buttons = delegate()->dvd()->customButtonImageResourceArray();
    buttons << CustomButtonImageResource::createCustomButtonResourceWithPath(path("other.png"));
    delegate()->dvd()->setCustomButtonImageResourceArray(buttons);
    ProjectDocument::setArchiveWriter([&](const QString&, const QByteArray&) {
        if (way == "folder at its name") {
            QDir().mkdir(copy);
        } else if (way == "folder removed") {
            QDir().rmdir(folder + "/dvd-file");
        }
        return false;
    });
    alerts().alerts.clear();
    saveAgain();
    ProjectDocument::setArchiveWriter(nullptr);
    EXPECT_EQ(alerts().alerts.size(), 1) << alerts().messages().join("|").toStdString();
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(readAll(copy), picture);

    delegate()->openNewProject();
    alerts().alerts.clear();
    ASSERT_TRUE(shell.openHandedOver(folder));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(readAll(buttonCopy()), picture);
}

// A save of an earlier version killed after it moved the project's copies
// out, on a stick remounted read-only since: the open cannot bring them
// back and says that the disk is read-only, not that the project's files
// are missing.
TEST_F(ProjectSaveSafetyTest, CopiesThatCannotComeBackFromAReadOnlyDiskAreToldSo)
{
    if (!testsupport::isOwnMountsChild()) {
        testsupport::rerunWithOwnMounts(
            "ProjectSaveSafetyTest.CopiesThatCannotComeBackFromAReadOnlyDiskAreToldSo");
        return;
    }
    const QString stick = path("stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    ASSERT_TRUE(testsupport::mountSmallTmpfs(stick, qint64(8) << 20));
    const QString folder = stick + "/P.brisane";
    saveNewProject(folder);
    const QString name = "dvd-file/" + QFileInfo(buttonCopy()).fileName();
    const QString working = stick + "/.P.brisane.saving-a1b2c3";
    write(working + "/" + EarlierLeftovers::OwnerFileName, "1\n");
    write(working + "/" + EarlierLeftovers::MovedFileName, name.toUtf8() + "\n");
    ASSERT_TRUE(QDir().mkpath(working + "/dvd-file"));
    ASSERT_TRUE(QDir().rename(folder + "/" + name, working + "/" + name));
    delegate()->openNewProject();
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(stick).constData(), nullptr,
                      MS_REMOUNT | MS_RDONLY, nullptr),
              0)
        << std::strerror(errno);

    alerts().alerts.clear();
    shell.openHandedOver(folder);
    ASSERT_EQ(alerts().alerts.size(), 1) << alerts().messages().join("|").toStdString();
    const AlertContent told = alerts().alerts.first().content;
    EXPECT_TRUE(told.informativeText.contains("read-only")) << qPrintable(told.informativeText);
    EXPECT_FALSE(told.message.contains("missing")) << qPrintable(told.message);
    EXPECT_TRUE(QFileInfo(working + "/" + name).isFile());
    ::mount(nullptr, QFile::encodeName(stick).constData(), nullptr, MS_REMOUNT, nullptr);
}
