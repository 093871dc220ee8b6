// What a save of a project folder must never do, through the launched
// shell's Save and open: drop what the user put in the folder, replace a
// link instead of the project it leads to, report a save without the files
// the project uses as done, leave its working folders behind when killed,
// or fail on a long project name; nor cut a file short on a volume
// without hard links, lose the project when cut between its renames, take
// the user's folders for its own, or wait on anything but another save of
// the same project swapping its folder in (a wait the user may cancel);
// nor leave the previous folder or the lock of a save killed while it
// removes or holds them for good, or say it is done before it is on the
// disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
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
#include <thread>

#include "ChildTestRun.h"
#include "ExfatVolume.h"
#include "ProjectSaveFixture.h"
#include "RecordingServices.h"
#include "ShellLaunch.h"
#include "TestSupport.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDFileSource.h"
#include "model/DVDResource.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowController.h"
#include "storage/ProjectChangeCheck.h"
#include "storage/ProjectDocument.h"
#include "storage/SaveWorkFolder.h"

namespace {

using namespace savetest;

const QString ChildSaves = "ProjectSaveSafetyTest.DISABLED_ChildSavesTheProject";

class ProjectSaveSafetyTest : public ProjectSaveFixture {
protected:
    // The renames of DISABLED_ChildSavesTheProject's save of `project` (see
    // childCalls).
    QStringList childRenames(const QString& project, const QString& call = {}, int cut = 0) const
    {
        return childCalls(ChildSaves, project, {"rename", "renameat", "renameat2"},
                          cut > 0 ? killAt(call, cut) : QString(), cut > 0);
    }
};

// Notes, a disc folder, hidden files, links and closed folders the user
// keeps in the project folder are all there after the next save, as hard
// links of the same files (no copy made).
TEST_F(ProjectSaveSafetyTest, SaveKeepsWhatTheUserPutInTheProjectFolder)
{
    const QString folder = path("Kept.brisane");
    saveNewProject(folder);
    struct Entry {
        const char* name;
        QByteArray data;
    };
    const std::vector<Entry> files{
        {"notes.txt", "call the printer"},
        {".hidden", "mine"},
        {"My Disc/VIDEO_TS/VTS_01_1.VOB", QByteArray(200000, 'v')},
        {"closed/inside.txt", "in a folder closed to writing"},
    };
    std::map<QString, ino_t> inodes;
    for (const Entry& entry : files) {
        write(folder + "/" + entry.name, entry.data);
        inodes[entry.name] = inodeOf(folder + "/" + entry.name);
    }
    ASSERT_EQ(::symlink("notes.txt", QFile::encodeName(folder + "/notes link").constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "/closed").constData(), 0555), 0);

    saveAgain();
    ASSERT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    for (const Entry& entry : files) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(readAll(folder + "/" + entry.name), entry.data);
        EXPECT_EQ(inodeOf(folder + "/" + entry.name), inodes[entry.name]);
    }
    EXPECT_EQ(QFileInfo(folder + "/notes link").symLinkTarget(), folder + "/notes.txt");
    EXPECT_EQ(QFileInfo(folder + "/closed").permissions() & QFile::WriteOwner, 0);
    EXPECT_TRUE(QFileInfo(buttonCopy()).isFile());
    EXPECT_EQ(entriesOf(dir.path()).filter("Kept").size(), 1);
    ::chmod(QFile::encodeName(folder + "/closed").constData(), 0755);
}

// A project opened through a link to its folder is saved where the link
// leads: the link stays a link and the real project gets the new version.
TEST_F(ProjectSaveSafetyTest, SaveThroughALinkWritesTheRealProject)
{
    ASSERT_TRUE(QDir().mkpath(path("synced")));
    const QString real = path("synced/Real.brisane");
    saveNewProject(real);
    const QString link = path("Link.brisane");
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()),
              0);
    ASSERT_TRUE(shell.openHandedOver(link));
    const QByteArray before = readAll(real + "/project.data");
    delegate()->dvd()->setCustomButtonImageResourceArray({});
    saveAgain();

    ASSERT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_NE(readAll(real + "/project.data"), before);
    EXPECT_EQ(readAll(link + "/project.data"), readAll(real + "/project.data"));
    EXPECT_EQ(entriesOf(path("synced")), QStringList{"Real.brisane"});
    EXPECT_EQ(entriesOf(dir.path()).filter("Link"), QStringList{"Link.brisane"});
}

// A save that cannot copy a file the project uses (its copy removed, or
// the whole folder moved away while the project was open) names it and
// asks; Cancel writes nothing, "Save Without Them" saves.
TEST_F(ProjectSaveSafetyTest, MissingFilesAreNamedAndTheUserAsked)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> lose;
    };
    const std::vector<Case> cases{
        {"copy removed", [this](const QString&) { QFile::remove(buttonCopy()); }},
        {"folder moved",
         [this](const QString& folder) { QDir().rename(folder, folder + ".moved"); }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("Lost%1.brisane").arg(number++));
        saveNewProject(folder);
        const QString lost = buttonCopy();
        c.lose(folder);
        const QStringList before = entriesOf(dir.path());
        alerts().alerts.clear();
        saveAgain();
        ASSERT_EQ(alerts().alerts.size(), 1);
        const AlertContent asked = alerts().alerts.first().content;
        EXPECT_TRUE(asked.message.contains("missing")) << qPrintable(asked.message);
        EXPECT_TRUE(asked.informativeText.contains(lost)) << qPrintable(asked.informativeText);
        EXPECT_EQ(asked.alternateButton, "Save Without Them");

        alerts().endSheet(alerts().sheets.size() - 1, AlertService::DefaultReturn);  // Cancel
        waitIdle();
        EXPECT_EQ(entriesOf(dir.path()), before);
        EXPECT_TRUE(shell.controller()->isDocumentEdited());

        alerts().alerts.clear();
        saveAgain();
        ASSERT_EQ(alerts().alerts.size(), 1);
        alerts().endSheet(alerts().sheets.size() - 1, AlertService::AlternateReturn);
        waitIdle();
        EXPECT_EQ(alerts().alerts.size(), 1) << alerts().messages().join("|").toStdString();
        EXPECT_TRUE(QFileInfo(folder + "/project.data").isFile());
        EXPECT_FALSE(shell.controller()->isDocumentEdited());
    }
}

// Names of up to 255 bytes save and save again, whatever their characters:
// the hidden folders beside them stay within the limit too.
TEST_F(ProjectSaveSafetyTest, LongProjectNamesSaveAndSaveAgain)
{
    const QString cjk = QString(82, QChar(0x8282));  // 246 bytes in UTF-8
    const std::vector<QString> names{
        cjk + ".brisane",
        QString(247, 'a') + ".brisane",
        QString(240, 'a') + QString(2, QChar(0x8282)) + "b.brisane",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        const QString folder = path(name);
        saveNewProject(folder);
        saveAgain();
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_TRUE(QFileInfo(folder + "/project.data").isFile());
        EXPECT_TRUE(QFileInfo(buttonCopy()).isFile());
        EXPECT_EQ(entriesOf(dir.path()).filter(name.left(40)).size(), 1);
        QDir(folder).removeRecursively();
    }
}

// On a volume without hard links (exFAT, as on a USB stick) a save copies
// what the user keeps in the project folder. Too little room for that copy
// is refused before anything is written, and a volume another program fills
// during the save ends it as a full disk too; either way the user's file and
// the previous project are whole and nothing is left beside them.
TEST_F(ProjectSaveSafetyTest, SaveOnAVolumeWithoutHardLinksNeverCutsAFile)
{
    ASSERT_EQ(::geteuid(), 0u) << "mounting an exFAT image needs the superuser";
    struct Case {
        const char* name;
        // The user's file, as a share of the room left once the project is saved.
        double share;
        bool filledDuringSave;
    };
    const std::vector<Case> cases{
        {"volume filled by another program during the save", 0.25, true},
        {"file larger than the room left", 0.6, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString("stick%1").arg(number++);
        testsupport::ExfatVolume volume(path(name + ".img"), path(name), qint64(48) << 20);
        ASSERT_TRUE(volume.error().isEmpty()) << qPrintable(volume.error());
        const QString folder = volume.path() + "/P.brisane";
        saveNewProject(folder);
        const QByteArray film = patterned(qint64(volume.freeBytes() * c.share));
        write(folder + "/film.mov", film);
        const QByteArray before = readAll(folder + "/project.data");
        QStringList expected{"P.brisane"};
        if (c.filledDuringSave) {
            // Once the copies are made, another program leaves half the
            // user's file of room.
            const QString other = volume.path() + "/recording.mts";
            expected.append("recording.mts");
            ProjectDocument::setArchiveWriter([&, other](const QString& data,
                                                         const QByteArray& bytes) {
                QFile filler(other);
                const qint64 fill = volume.freeBytes() - film.size() / 2;
                const QByteArray block(1 << 20, 'r');
                bool filled = filler.open(QIODevice::WriteOnly);
                for (qint64 done = 0; filled && done < fill; done += block.size()) {
                    filled =
                        filler.write(block.left(std::min<qint64>(block.size(), fill - done))) > 0;
                }
                QSaveFile file(data);
                return filled && file.open(QIODevice::WriteOnly) &&
                       file.write(bytes) == bytes.size() && file.commit();
            });
        }
        alerts().alerts.clear();
        saveAgain();
        ProjectDocument::setArchiveWriter(nullptr);

        ASSERT_EQ(alerts().alerts.size(), 1);
        const AlertContent told = alerts().alerts.first().content;
        EXPECT_TRUE(told.informativeText.startsWith("There is not enough room on the disk."))
            << qPrintable(told.informativeText);
        EXPECT_EQ(QFileInfo(folder + "/film.mov").size(), film.size());
        EXPECT_TRUE(readAll(folder + "/film.mov") == film);
        EXPECT_EQ(readAll(folder + "/project.data"), before);
        EXPECT_TRUE(QFileInfo(buttonCopy()).isFile());
        EXPECT_EQ(entriesOf(volume.path()), expected);
        EXPECT_TRUE(shell.controller()->isDocumentEdited());
        // The project's open mark goes before the volume.
        delegate()->openNewProject();
        ASSERT_TRUE(volume.unmount()) << qPrintable(volume.error());
    }
}

// Run only as the child of the test below: opens the project, starts its
// save and stops it once the copies are made (before "project.data"),
// marking that it got there, until it is killed.
TEST_F(ProjectSaveSafetyTest, DISABLED_ChildStopsInItsSave)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    const QString marker = qEnvironmentVariable(ChildMarkerVariable);
    ASSERT_FALSE(project.isEmpty());
    QString error;
    const auto roots = ProjectDocument::loadDocumentAtPath(project, &error);
    ASSERT_TRUE(roots) << qPrintable(error);
    ProjectDocument::setArchiveWriter([marker](const QString&, const QByteArray&) {
        QFile(marker).open(QIODevice::WriteOnly);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return false;
    });
    ProjectDocument::saveAndReplace(*roots, project, &error);
}

// A save killed while it writes leaves its working folder; while it still
// runs nothing touches that folder, and once it is gone the next open or
// save of the project removes it, long name or not.
TEST_F(ProjectSaveSafetyTest, KilledSaveLeavesNothingAfterTheNextOpenOrSave)
{
    struct Case {
        const char* name;
        int signal;
        bool byOpen;
        QString project;
    };
    const std::vector<Case> cases{
        {"kill -9, then open", SIGKILL, true, "Killed.brisane"},
        {"SIGTERM, then save", SIGTERM, false, "Stopped.brisane"},
        {"kill -9 of a long name, then save", SIGKILL, false,
         QString(82, QChar(0x8282)) + ".brisane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(c.project);
        saveNewProject(folder);
        const QString marker = path("stopped");
        QFile::remove(marker);
        QProcess child;
        startStoppingChild(child, folder, marker,
                           "ProjectSaveSafetyTest.DISABLED_ChildStopsInItsSave");
        if (HasFatalFailure()) {
            return;
        }
        const QStringList working = entriesOf(dir.path()).filter(".saving-");
        ASSERT_EQ(working.size(), 1);
        EXPECT_FALSE(entriesOf(path(working.first()) + "/dvd-file").isEmpty());

        // Still running: an open leaves its folder alone.
        ASSERT_TRUE(shell.openHandedOver(folder));
        EXPECT_EQ(entriesOf(dir.path()).filter(".saving-"), working);

        ::kill(static_cast<pid_t>(child.processId()), c.signal);
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(entriesOf(dir.path()).filter(".saving-"), working);
        if (c.byOpen) {
            ASSERT_TRUE(shell.openHandedOver(folder));
        } else {
            saveAgain();
        }
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_EQ(entriesOf(dir.path()).filter(".saving-"), QStringList());
        EXPECT_TRUE(QFileInfo(folder + "/project.data").isFile());
    }
}

// A previous folder a save set aside and could not remove (files of
// another account, here a folder closed to the saving user) is named to the
// user once; the removable ones go, and other projects' are not touched.
TEST_F(ProjectSaveSafetyTest, LeftoversThatCannotBeRemovedAreNamedOnce)
{
    if (::geteuid() == 0) {
        testsupport::rerunUnprivileged(
            "ProjectSaveSafetyTest.LeftoversThatCannotBeRemovedAreNamedOnce");
        return;
    }
    const QString folder = path("Left.brisane");
    saveNewProject(folder);
    // Left as a save cut short leaves them: the previous folders and the
    // project folder that replaced them hold one token; the working folder
    // holds its owner's marker.
    const QByteArray token = SaveWorkFolder::newToken();
    ASSERT_TRUE(SaveWorkFolder::writeMarker(folder, SaveWorkFolder::SwapFileName, token));
    const QString stuck = path(".Left.brisane.old-7");
    write(stuck + "/closed/file", "held");
    ASSERT_TRUE(SaveWorkFolder::writeMarker(stuck, SaveWorkFolder::AsideFileName, token));
    ASSERT_EQ(::chmod(QFile::encodeName(stuck + "/closed").constData(), 0555), 0);
    write(path(".Left.brisane.old-8/project.data"), "old");
    ASSERT_TRUE(SaveWorkFolder::writeMarker(path(".Left.brisane.old-8"),
                                            SaveWorkFolder::AsideFileName, token));
    write(path(".Other.brisane.old-1/project.data"), "another project's");
    ASSERT_TRUE(SaveWorkFolder::writeMarker(path(".Other.brisane.old-1"),
                                            SaveWorkFolder::AsideFileName, token));
    write(path(".Left.brisane.saving-x1y2z3/dvd-file/button.png"), "unfinished");
    write(path(".Left.brisane.saving-x1y2z3/") + SaveWorkFolder::OwnerFileName, "4321\n");

    ASSERT_TRUE(shell.openHandedOver(folder));
    ASSERT_EQ(alerts().alerts.size(), 1);
    EXPECT_TRUE(alerts().alerts.first().content.informativeText.contains(stuck));
    EXPECT_EQ(entriesOf(dir.path()).filter("brisane"),
              (QStringList{".Left.brisane.old-7", ".Other.brisane.old-1", "Left.brisane"}));

    // Named once: neither the next open nor a save names it again.
    alerts().alerts.clear();
    ASSERT_TRUE(shell.openHandedOver(folder));
    saveAgain();
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());
    ::chmod(QFile::encodeName(stuck + "/closed").constData(), 0755);
}

// Folders the user made beside the project under the names a save uses (a
// backup copied with cp -a, a folder of drafts, a copy of the project's
// data) are not a save's: neither an open nor a save of the project touches
// them.
TEST_F(ProjectSaveSafetyTest, FoldersTheUserMadeUnderASavesNamesAreKept)
{
    const QString folder = path("Mine.brisane");
    saveNewProject(folder);
    write(folder + "/notes.txt", "mine");
    ASSERT_EQ(QProcess::execute("cp", {"-a", folder, path(".Mine.brisane.old-5")}), 0);
    write(path(".Mine.brisane.saving-abc123/draft.txt"), "a draft");
    write(path(".Mine.brisane.saving-x1y2z3/project.data"), readAll(folder + "/project.data"));
    const QStringList before = entriesOf(dir.path());

    ASSERT_TRUE(shell.openHandedOver(folder));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(entriesOf(dir.path()), before);
    saveAgain();
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(entriesOf(dir.path()), before);
    EXPECT_EQ(readAll(path(".Mine.brisane.old-5/notes.txt")), "mine");
    EXPECT_TRUE(QFileInfo(path(".Mine.brisane.old-5/project.data")).isFile());
    EXPECT_EQ(readAll(path(".Mine.brisane.saving-abc123/draft.txt")), "a draft");
    EXPECT_TRUE(QFileInfo(path(".Mine.brisane.saving-x1y2z3/project.data")).isFile());
}

// A project folder missing beside hidden copies that no save marked (left
// by a save of an earlier version, or copied by the user) is not brought
// back from them: the failed open names them, and they stay as they are.
TEST_F(ProjectSaveSafetyTest, UnmarkedCopiesOfAMissingProjectAreNamed)
{
    const QString folder = path("Gone.brisane");
    saveNewProject(folder);
    ASSERT_TRUE(QDir().rename(folder, path(".Gone.brisane.old-0")));
    write(path(".Gone.brisane.saving-a1b2c3/project.data"),
          readAll(path(".Gone.brisane.old-0/project.data")));
    const QStringList before = entriesOf(dir.path());

    alerts().alerts.clear();
    shell.openHandedOver(folder);
    ASSERT_EQ(alerts().alerts.size(), 1);
    const QString told = alerts().alerts.first().content.informativeText;
    EXPECT_TRUE(told.contains(path(".Gone.brisane.old-0"))) << qPrintable(told);
    EXPECT_TRUE(told.contains(path(".Gone.brisane.saving-a1b2c3"))) << qPrintable(told);
    EXPECT_EQ(entriesOf(dir.path()), before);
}

// Where the file system refuses locks (a network share whose lock manager is
// away; here a preloaded library makes every lock fail with ENOLCK), saves
// of a new project and of an open one are made all the same, without their
// locks, and the user is told once for each folder, by a save or an open,
// that two copies do not exclude each other there.
TEST_F(ProjectSaveSafetyTest, SavesWhereTheFileSystemRefusesLocks)
{
    if (!testsupport::isNoLocksChild()) {
        testsupport::rerunWithoutLocks("ProjectSaveSafetyTest.SavesWhereTheFileSystemRefusesLocks");
        return;
    }
    const QString folder = path("Unlocked.brisane");
    saveNewProject(folder);
    ASSERT_EQ(alerts().alerts.size(), 1) << alerts().messages().join("|").toStdString();
    const AlertContent told = alerts().alerts.first().content;
    EXPECT_TRUE(told.message.contains("do not exclude each other")) << qPrintable(told.message);
    EXPECT_TRUE(told.informativeText.contains(dir.path())) << qPrintable(told.informativeText);
    alerts().alerts.clear();

    write(folder + "/notes.txt", "mine");
    delegate()->dvd()->setCustomButtonImageResourceArray({});
    const QByteArray before = readAll(folder + "/project.data");
    saveAgain();
    ASSERT_TRUE(shell.openHandedOver(folder));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_NE(readAll(folder + "/project.data"), before);
    EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
    // No working folder, no lock file of a save stays.
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"Unlocked.brisane", "button.png"}));

    // Opens of a project in another folder there say it too, once.
    const QString elsewhere = path("elsewhere/Unlocked.brisane");
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_EQ(testsupport::runProgram("cp", {"-a", folder, elsewhere}), 0);
    ASSERT_TRUE(shell.openHandedOver(elsewhere));
    ASSERT_TRUE(shell.openHandedOver(elsewhere));
    ASSERT_EQ(alerts().alerts.size(), 1) << alerts().messages().join("|").toStdString();
    EXPECT_TRUE(alerts().alerts.first().content.informativeText.contains(path("elsewhere")))
        << qPrintable(alerts().alerts.first().content.informativeText);
}

// Run only as the child of the test below: opens the project and saves it.
TEST_F(ProjectSaveSafetyTest, DISABLED_ChildSavesTheProject)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    ASSERT_FALSE(project.isEmpty());
    QString error;
    const auto roots = ProjectDocument::loadDocumentAtPath(project, &error);
    ASSERT_TRUE(roots) << qPrintable(error);
    ASSERT_TRUE(ProjectDocument::saveAndReplace(*roots, project, &error)) << qPrintable(error);
}

// Where the file system offers no exchange of two names (see below), a
// save killed between its two renames (the previous folder set aside, the
// new one not yet in its place) leaves no project folder. The next open, or
// a save into it, brings the new folder back under the project's name, with
// what the user keeps there, and removes the one set aside; a save of
// another project under that name asks before it replaces what came back.
TEST_F(ProjectSaveSafetyTest, SaveCutBetweenItsRenamesIsBroughtBack)
{
    testsupport::ShimmedVolumes volumes;
    volumes.noExchange = true;
    childEnvironment = testsupport::shimmedVolumes(volumes);
    enum class Then { Open, Save, SaveAnother };
    const struct Case {
        const char* name;
        Then then;
    } cases[]{{"then open", Then::Open},
              {"then save", Then::Save},
              {"then a save of another project as it", Then::SaveAnother}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("Cut%1.brisane").arg(number++));
        saveNewProject(folder);
        write(folder + "/notes.txt", "mine");
        // Which of the child's renames sets the project folder aside, from
        // a whole save of it; the next one is cut.
        const QStringList renames = childRenames(folder);
        const qsizetype aside = renames.indexOf(QRegularExpression(
            "^rename.*\\(.*\"" + QRegularExpression::escape(folder) + "\", .*\\.old-.*"));
        ASSERT_GE(aside, 0) << renames.join("\n").toStdString();
        childRenames(folder, renames[aside].section('(', 0, 0), callNumber(renames, aside) + 1);
        const QStringList working = entriesOf(dir.path()).filter(".Cut");
        ASSERT_FALSE(QFileInfo::exists(folder));
        ASSERT_EQ(working.filter(".saving-").size(), 1) << working.join(" ").toStdString();
        ASSERT_EQ(working.filter(".old-").size(), 1) << working.join(" ").toStdString();
        const QByteArray newest =
            readAll(path(working.filter(".saving-").first()) + "/project.data");
        ASSERT_FALSE(newest.isEmpty());

        alerts().alerts.clear();
        if (c.then == Then::Open) {
            ASSERT_TRUE(shell.openHandedOver(folder));
            EXPECT_EQ(readAll(folder + "/project.data"), newest);
        } else if (c.then == Then::Save) {
            saveAgain();
        } else {
            delegate()->openNewProject();
            answers.append(folder);
            saveAgain();
            ASSERT_EQ(alerts().alerts.size(), 1);
            EXPECT_TRUE(alerts().alerts.first().content.message.contains("changed on disk"))
                << qPrintable(alerts().alerts.first().content.message);
            alerts().endSheet(alerts().sheets.size() - 1, AlertService::DefaultReturn);  // Cancel
            waitIdle();
            alerts().alerts.clear();
            EXPECT_EQ(readAll(folder + "/project.data"), newest);
        }
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_TRUE(QFileInfo(folder + "/project.data").isFile());
        EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
        EXPECT_EQ(entriesOf(dir.path()).filter(".Cut"), QStringList());
        EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());
    }
}

// A save killed while it removes the previous folder it set aside, after
// each of the first entries it removed (the folder's own last), leaves none
// of it for good: the next open or save removes the rest, and what the user
// keeps in the folder is in the project.
TEST_F(ProjectSaveSafetyTest, SaveKilledWhileRemovingThePreviousFolderLeavesNothing)
{
    const QString folder = path("Removed.brisane");
    saveNewProject(folder);
    write(folder + "/notes.txt", "mine");
    write(folder + "/drafts/one.txt", "one");
    write(folder + "/drafts/two.txt", "two");
    // The removals below the previous folder in a whole save, in order.
    const QStringList calls{"unlink", "unlinkat", "rmdir"};
    const QStringList whole = childCalls(ChildSaves, folder, calls);
    QList<qsizetype> removals;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole[i].contains(".Removed.brisane.old-")) {
            removals << i;
        }
    }
    ASSERT_GE(removals.size(), 6) << whole.join("\n").toStdString();
    for (qsizetype k = 0; k < removals.size(); ++k) {
        SCOPED_TRACE(whole[removals[k]].toStdString());
        const QString call = whole[removals[k]].section('(', 0, 0);
        childCalls(ChildSaves, folder, calls, killAt(call, callNumber(whole, removals[k])), true);
        ASSERT_EQ(entriesOf(dir.path()).filter(".Removed.brisane.old-").size(), 1);

        if (k % 2 == 0) {
            ASSERT_TRUE(shell.openHandedOver(folder));
        } else {
            saveAgain();
        }
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_EQ(entriesOf(dir.path()).filter(".Removed"), QStringList());
        EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());
        EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
        EXPECT_EQ(readAll(folder + "/drafts/two.txt"), "two");
        EXPECT_TRUE(QFileInfo(folder + "/project.data").isFile());
    }
}

// Saved means on the disk. A save made only of hard links syncs its new
// folder before the swap and, after its last rename, the folder it renamed
// in before it is done; and a sync that fails fails the save: that of
// "project.data" itself or of the new folder (the project stays as it was)
// or that of the renames.
TEST_F(ProjectSaveSafetyTest, SaveIsOnTheDiskBeforeItIsDone)
{
    const QString folder = path("Synced.brisane");
    saveNewProject(folder);
    write(folder + "/notes.txt", "mine");
    const QStringList calls{"fsync", "fdatasync", "syncfs", "rename", "renameat", "renameat2"};
    const QStringList whole = childCalls(ChildSaves, folder, calls);
    const QRegularExpression rename("^rename.*"), sync("^(fsync|fdatasync|syncfs)\\(.* = 0");
    const qsizetype lastRename = whole.lastIndexOf(rename);
    ASSERT_GE(lastRename, 0) << whole.join("\n").toStdString();
    const qsizetype lastSync = whole.lastIndexOf(sync);
    EXPECT_GT(lastSync, lastRename) << whole.join("\n").toStdString();
    ASSERT_GE(lastSync, 0);
    const qsizetype dataSync =
        whole.indexOf(QRegularExpression("^f(data)?sync\\(.*project\\.data.*"));
    ASSERT_GE(dataSync, 0) << whole.join("\n").toStdString();
    const qsizetype folderSync =
        whole.indexOf(QRegularExpression("^fsync\\(\\d+<[^>]*\\.saving-[A-Za-z0-9]{6}>\\).*"));
    ASSERT_GE(folderSync, 0) << whole.join("\n").toStdString();
    EXPECT_LT(folderSync, lastRename);

    const struct Case {
        const char* name;
        qsizetype call;
        bool replaced;
    } cases[]{{"project.data's", dataSync, false},
              {"the new folder's", folderSync, false},
              {"the renames'", lastSync, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ino_t before = inodeOf(folder + "/project.data");
        const QString call = whole[c.call].section('(', 0, 0);
        childCalls(ChildSaves, folder, calls,
                   QString("%1:error=EIO:when=%2").arg(call).arg(callNumber(whole, c.call)), true);
        EXPECT_EQ(inodeOf(folder + "/project.data") != before, c.replaced);
        EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
        EXPECT_EQ(entriesOf(dir.path()).filter(".saving-"), QStringList());
    }
}

// A save killed while it holds the project's turn to swap leaves the empty
// file of its lock beside the project; the next open removes it, as it
// removes the save's working folder. A file of that name that the program
// did not make (one with something in it) stays.
TEST_F(ProjectSaveSafetyTest, LockOfAKilledSaveGoesAtTheNextOpen)
{
    const struct Case {
        const char* name;
        QByteArray written;
        bool removed;
    } cases[]{{"the save's own", {}, true}, {"someone else's", "kept", false}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("Locked%1.brisane").arg(number++));
        saveNewProject(folder);
        const QString marker = path("swapping");
        QFile::remove(marker);
        QProcess child;
        startStoppingChild(child, folder, marker,
                           "ProjectSaveSafetyTest.DISABLED_ChildStopsBeforeItsSwap");
        ASSERT_FALSE(HasFatalFailure());
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString lock = path("." + QFileInfo(folder).fileName() + ".save-lock");
        ASSERT_TRUE(QFileInfo(lock).isFile());
        if (!c.written.isEmpty()) {
            write(lock, c.written);
        }

        ASSERT_TRUE(shell.openHandedOver(folder));
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_EQ(QFileInfo::exists(lock), !c.removed);
        EXPECT_EQ(entriesOf(dir.path()).filter(".saving-"), QStringList());
        EXPECT_EQ(readAll(lock), c.written);
    }
}

}  // namespace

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

// Run only as the child of the test below: starts a save of the project
// through the change check and stops it once it holds the project's turn
// to swap (after the comparison, before the renames), marking that it got
// there, until it is killed.
TEST_F(ProjectSaveSafetyTest, DISABLED_ChildStopsBeforeItsSwap)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    const QString marker = qEnvironmentVariable(ChildMarkerVariable);
    ASSERT_FALSE(project.isEmpty());
    QString error;
    const auto roots = ProjectDocument::loadDocumentAtPath(project, &error);
    ASSERT_TRUE(roots) << qPrintable(error);
    ProjectChangeCheck::saveUnlessChanged(
        project, ProjectChangeCheck::stampOf(project),
        [&](const std::function<bool()>& mayReplace) {
            return ProjectDocument::saveAndReplace(
                *roots, project, &error, ProjectDocument::MissingFiles::Refuse, nullptr, [&] {
                    if (!mayReplace()) {
                        return false;
                    }
                    QFile(marker).open(QIODevice::WriteOnly);
                    for (;;) {
                        std::this_thread::sleep_for(std::chrono::seconds(1));
                    }
                    return false;
                });
        });
}

// A copy whose save of one project stands still while it swaps holds up no
// save of another project in the same folder; a save of the same project
// says in its sheet that it waits, and Cancel ends it with nothing written.
// Once that copy is gone the project saves again.
TEST_F(ProjectSaveSafetyTest, ASaveWaitsOnlyForAnotherSaveOfTheSameProject)
{
    const QString other = path("Other.brisane");
    saveNewProject(other);
    const QString held = path("Held.brisane");
    saveNewProject(held);
    const QString marker = path("swapping");
    QProcess child;
    startStoppingChild(child, held, marker,
                       "ProjectSaveSafetyTest.DISABLED_ChildStopsBeforeItsSwap");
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
