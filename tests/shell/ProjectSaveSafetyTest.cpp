// What a save of a project folder must never do, through the launched
// shell's Save and open: touch what the user put in the folder, replace a
// link instead of the project it leads to, report a save without the files
// the project uses as done, lose anything or leave anything after the next
// save when killed at any step, or fail on a long project name; nor cut a
// file short or need room for the user's files on a volume without hard
// links, lose its only copy of a file when it fails before its commit,
// take the user's folders for its own, or wait on anything but another save
// of the same project (a wait the user may cancel); nor leave the lock of
// a save killed while it holds it for good, or say it is done before it is
// on the disk. What saves of earlier versions left beside a project is
// brought back or named by its open.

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

namespace {

using namespace savetest;

// Writes `token` as the marker `name` of `folder`, as saves of earlier
// versions wrote them.
void mark(const QString& folder, const QString& name, const QByteArray& token)
{
    write(QDir(folder).filePath(name), token + "\n");
}

const QByteArray Token = "0123456789abcdef0123456789abcdef";
const char* const ChildPictureVariable = "BRISANE_TEST_CHILD_PICTURE";

// Whether the project in `folder` opens with every file it uses there.
void expectWhole(const QString& folder)
{
    const ProjectStorage::Opened opened = ProjectStorage::open(folder);
    ASSERT_TRUE(opened.roots) << qPrintable(opened.error);
    EXPECT_TRUE(opened.missing.isEmpty());
}

// Notes, a disc folder, hidden files, links and closed folders the user
// keeps in the project folder are all there after the next save, the same
// files (nothing read, moved or copied), in the same project folder.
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

    const ino_t project = inodeOf(folder);
    saveAgain();
    ASSERT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(inodeOf(folder), project);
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

// On a volume without hard links (exFAT, as on a USB stick) a save leaves
// what the user keeps in the project folder where it is: a file of the
// user's larger than the room left is no reason to refuse it. A volume
// another program fills during the save ends it as a full disk; either way
// the user's file and the project are whole and nothing is left beside
// them.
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
        {"file larger than the room left", 0.7, false},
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
            // Once the copies are made, another program leaves no room.
            const QString other = volume.path() + "/recording.mts";
            expected.append("recording.mts");
            ProjectDocument::setArchiveWriter([&, other](const QString& data,
                                                         const QByteArray& bytes) {
                QFile filler(other);
                const qint64 fill = volume.freeBytes();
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
        const ino_t filmFile = inodeOf(folder + "/film.mov");
        alerts().alerts.clear();
        auto pages = delegate()->dvd()->pageArray();
        pages.append(std::make_shared<DVDPage>());
        delegate()->dvd()->setPageArray(pages);
        saveAgain();
        ProjectDocument::setArchiveWriter(nullptr);

        if (c.filledDuringSave) {
            ASSERT_EQ(alerts().alerts.size(), 1);
            const AlertContent told = alerts().alerts.first().content;
            EXPECT_TRUE(told.informativeText.startsWith("There is not enough room on the disk."))
                << qPrintable(told.informativeText);
            EXPECT_EQ(readAll(folder + "/project.data"), before);
        } else {
            EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
            EXPECT_NE(readAll(folder + "/project.data"), before);
        }
        EXPECT_EQ(inodeOf(folder + "/film.mov"), filmFile);
        EXPECT_TRUE(readAll(folder + "/film.mov") == film);
        EXPECT_TRUE(QFileInfo(buttonCopy()).isFile());
        EXPECT_EQ(entriesOf(volume.path()), expected);
        EXPECT_EQ(entriesOf(folder), (QStringList{"dvd-file", "film.mov", "project.data"}));
        EXPECT_EQ(shell.controller()->isDocumentEdited(), c.filledDuringSave);
        // The project's open mark goes before the volume.
        delegate()->openNewProject();
        ASSERT_TRUE(volume.unmount()) << qPrintable(volume.error());
    }
}

// Run only as the child of the tests below: opens the project, adds a
// button picture to it, starts its save and stops it once the new copy and
// "project.data" beside its name are written, before its commit, marking
// that it got there, until it is killed.
TEST_F(ProjectSaveSafetyTest, DISABLED_ChildStopsInItsSave)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    const QString marker = qEnvironmentVariable(ChildMarkerVariable);
    ASSERT_FALSE(project.isEmpty());
    QString error;
    const auto roots = ProjectDocument::loadDocumentAtPath(project, &error);
    ASSERT_TRUE(roots) << qPrintable(error);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(path("child.png")));
    auto buttons = roots->disc->customButtonImageResourceArray();
    buttons << CustomButtonImageResource::createCustomButtonResourceWithPath(path("child.png"));
    roots->disc->setCustomButtonImageResourceArray(buttons);
    ProjectDocument::setArchiveWriter([marker](const QString& file, const QByteArray& data) {
        write(file, data);
        QFile(marker).open(QIODevice::WriteOnly);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return false;
    });
    testsupport::saveProject(*roots, project, &error);
}

// A save killed while it writes leaves the project as it was: while it
// still runs, an open reads it whole, and once it is gone the next open
// finds nothing missing and removes its lock; the next save removes what it
// wrote (its new copy, "project.data" beside its name), long name or not.
TEST_F(ProjectSaveSafetyTest, KilledSaveLeavesNothingAfterTheNextSave)
{
    struct Case {
        const char* name;
        int signal;
        QString project;
    };
    const std::vector<Case> cases{
        {"kill -9", SIGKILL, "Killed.brisane"},
        {"SIGTERM", SIGTERM, "Stopped.brisane"},
        {"kill -9 of a long name", SIGKILL, QString(82, QChar(0x8282)) + ".brisane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(c.project);
        saveNewProject(folder);
        const QString copy = buttonCopy();
        const QByteArray data = readAll(folder + "/project.data");
        const QString marker = path("stopped");
        QFile::remove(marker);
        QProcess child;
        startStoppingChild(child, folder, marker,
                           "ProjectSaveSafetyTest.DISABLED_ChildStopsInItsSave");
        if (HasFatalFailure()) {
            return;
        }
        EXPECT_EQ(entriesOf(folder + "/dvd-file").size(), 2);
        EXPECT_EQ(entriesOf(folder).filter(".project.data-").size(), 1);

        // Still running: an open reads the project as it was.
        ASSERT_TRUE(shell.openHandedOver(folder));
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();

        ::kill(static_cast<pid_t>(child.processId()), c.signal);
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_TRUE(shell.openHandedOver(folder));
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_EQ(readAll(folder + "/project.data"), data);
        EXPECT_EQ(buttonCopy(), copy);
        EXPECT_EQ(entriesOf(dir.path()).filter(".save-lock"), QStringList());
        saveAgain();
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_EQ(entriesOf(folder), (QStringList{"dvd-file", "project.data"}));
        EXPECT_EQ(entriesOf(folder + "/dvd-file"), QStringList{QFileInfo(copy).fileName()});
        EXPECT_EQ(entriesOf(dir.path()).filter(".save-lock"), QStringList());
    }
}

// A previous folder a save of an earlier version set aside and could not
// remove (files of another account, here a folder closed to the saving
// user) is named to the user once by the open; the removable ones go, and
// other projects' are not touched.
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
    mark(folder, EarlierLeftovers::SwapFileName, Token);
    const QString stuck = path(".Left.brisane.old-7");
    write(stuck + "/closed/file", "held");
    mark(stuck, EarlierLeftovers::AsideFileName, Token);
    ASSERT_EQ(::chmod(QFile::encodeName(stuck + "/closed").constData(), 0555), 0);
    write(path(".Left.brisane.old-8/project.data"), "old");
    mark(path(".Left.brisane.old-8"), EarlierLeftovers::AsideFileName, Token);
    write(path(".Other.brisane.old-1/project.data"), "another project's");
    mark(path(".Other.brisane.old-1"), EarlierLeftovers::AsideFileName, Token);
    write(path(".Left.brisane.saving-x1y2z3/dvd-file/button.png"), "unfinished");
    write(path(".Left.brisane.saving-x1y2z3/") + EarlierLeftovers::OwnerFileName, "4321\n");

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
    // No lock file of a save stays.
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

// Run only as the child of the tests below: opens the project and saves it,
// its button pictures replaced by one of the picture file the variable
// names when it is set.
TEST_F(ProjectSaveSafetyTest, DISABLED_ChildSavesTheProject)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    ASSERT_FALSE(project.isEmpty());
    QString error;
    const auto roots = ProjectDocument::loadDocumentAtPath(project, &error);
    ASSERT_TRUE(roots) << qPrintable(error);
    const QString picture = qEnvironmentVariable(ChildPictureVariable);
    if (!picture.isEmpty()) {
        roots->disc->setCustomButtonImageResourceArray(
            {CustomButtonImageResource::createCustomButtonResourceWithPath(picture)});
    }
    ASSERT_TRUE(testsupport::saveProject(*roots, project, &error)) << qPrintable(error);
}

// A save of an earlier version killed between its two renames (the
// previous folder set aside, the new one complete beside it, both marked
// with one token) left no project folder. The next open brings the new
// folder back under the project's name, with what the user keeps there,
// and removes the one set aside; once a copy of that save is gone, its
// copies moved out of a project folder come back too, over a file another
// program put at one's name, and a disk that is read-only then is said so.
TEST_F(ProjectSaveSafetyTest, AnEarlierVersionsCutSaveIsBroughtBackByTheOpen)
{
    const QString folder = path("Cut.brisane");
    saveNewProject(folder);
    write(folder + "/notes.txt", "mine");
    const QString copy = buttonCopy();
    const QString name = "/dvd-file/" + QFileInfo(copy).fileName();
    const QByteArray picture = readAll(copy);
    const QString working = path(".Cut.brisane.saving-a1b2c3");
    ASSERT_EQ(testsupport::runProgram("cp", {"-a", folder, working}), 0);
    write(working + "/" + EarlierLeftovers::OwnerFileName, "1\n");
    mark(working, EarlierLeftovers::SwapFileName, Token);
    ASSERT_TRUE(QDir().rename(folder, path(".Cut.brisane.old-0")));
    mark(path(".Cut.brisane.old-0"), EarlierLeftovers::AsideFileName, Token);
    delegate()->openNewProject();

    ASSERT_TRUE(shell.openHandedOver(folder));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
    EXPECT_EQ(readAll(buttonCopy()), picture);
    EXPECT_EQ(entriesOf(dir.path()).filter(".Cut"), QStringList());
    EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());

    // A save cut after it moved the project's copies out.
    delegate()->openNewProject();
    write(working + "/" + EarlierLeftovers::OwnerFileName, "1\n");
    write(working + "/" + EarlierLeftovers::MovedFileName, name.mid(1).toUtf8() + "\n");
    ASSERT_TRUE(QDir().mkpath(working + "/dvd-file"));
    ASSERT_TRUE(QDir().rename(folder + name, working + name));
    write(folder + name, "another program's");
    ASSERT_TRUE(shell.openHandedOver(folder));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(readAll(folder + name), picture);
    EXPECT_EQ(entriesOf(dir.path()).filter(".Cut"), QStringList());
}

// A save killed at any of its steps (each rename, removal and sync of a
// save that replaces the project's button picture, on a volume with hard
// links and on one without) loses nothing: the project opens whole, the
// previous one or the new one; and the next save leaves nothing of it.
TEST_F(ProjectSaveSafetyTest, SaveKilledAtAnyStepLosesNothing)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path("other.png")));
    childEnvironment.insert(ChildPictureVariable, path("other.png"));
    const QStringList calls{"rename",   "renameat", "renameat2", "unlink",
                            "unlinkat", "fsync",    "fdatasync"};
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "with hard links" : "without hard links");
        if (!links) {
            testsupport::ShimmedVolumes volumes;
            volumes.noHardLinks = true;
            childEnvironment = testsupport::shimmedVolumes(volumes);
            childEnvironment.insert(ChildPictureVariable, path("other.png"));
        }
        const QString folder = path(links ? "Steps.brisane" : "NoLinks.brisane");
        saveNewProject(folder);
        write(folder + "/notes.txt", "mine");
        const QStringList all = childCalls(ChildSaves, folder, calls);
        const QStringList whole = all.filter(QFileInfo(folder).fileName());
        ASSERT_GE(whole.size(), 5) << all.join("\n").toStdString();
        for (qsizetype k = 0; k < whole.size(); ++k) {
            SCOPED_TRACE(whole[k].toStdString());
            // The project as the last save left it, then a save of it killed.
            ASSERT_TRUE(shell.openHandedOver(folder));
            delegate()->dvd()->setCustomButtonImageResourceArray(
                {CustomButtonImageResource::createCustomButtonResourceWithPath(
                    path("button.png"))});
            saveAgain();
            ASSERT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
            const QString call = whole[k].section('(', 0, 0);
            childCalls(ChildSaves, folder, calls,
                       killAt(call, callNumber(all, all.indexOf(whole[k]))), true);
            expectWhole(folder);
            ASSERT_TRUE(shell.openHandedOver(folder));
            EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
            saveAgain();
            EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
            EXPECT_EQ(entriesOf(folder), (QStringList{"dvd-file", "notes.txt", "project.data"}));
            EXPECT_EQ(entriesOf(folder + "/dvd-file"),
                      QStringList{QFileInfo(buttonCopy()).fileName()});
            EXPECT_EQ(entriesOf(dir.path()).filter(QFileInfo(folder).fileName()),
                      QStringList{QFileInfo(folder).fileName()});
        }
    }
}

// Saved means on the disk. A save syncs its new copy (a full one: here on a
// volume without hard links), its copies' folder and "project.data" before
// its commit, and the project folder after it before it is done; and a sync
// that fails fails the save, which says so: each one before the commit
// leaves the project as it was, the one after it the new one.
TEST_F(ProjectSaveSafetyTest, SaveIsOnTheDiskBeforeItIsDone)
{
    const QString folder = path("Synced.brisane");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path("other.png")));
    testsupport::ShimmedVolumes volumes;
    volumes.noHardLinks = true;
    childEnvironment = testsupport::shimmedVolumes(volumes);
    childEnvironment.insert(ChildPictureVariable, path("other.png"));
    saveNewProject(folder);
    write(folder + "/notes.txt", "mine");
    const QStringList calls{"fsync", "fdatasync", "syncfs", "rename", "renameat", "renameat2"};
    const QStringList whole = childCalls(ChildSaves, folder, calls);
    const qsizetype commit =
        whole.indexOf(QRegularExpression("^rename\\(.*project\\.data-.*project\\.data.*"));
    ASSERT_GE(commit, 0) << whole.join("\n").toStdString();
    const QRegularExpression sync("^(fsync|fdatasync|syncfs)\\(.* = 0");
    QList<qsizetype> syncs;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole[i].contains(sync) && whole[i].contains("Synced.brisane")) {
            syncs << i;
        }
    }
    const auto synced = [&](const QString& pattern) {
        return std::any_of(syncs.begin(), syncs.end(), [&](qsizetype i) {
            return whole[i].contains(QRegularExpression(pattern)) && i < commit;
        });
    };
    EXPECT_TRUE(synced("\\.brisane-new-")) << whole.join("\n").toStdString();
    EXPECT_TRUE(synced("\\.project\\.data-")) << whole.join("\n").toStdString();
    EXPECT_TRUE(synced("dvd-file>")) << whole.join("\n").toStdString();
    ASSERT_GT(syncs.last(), commit) << whole.join("\n").toStdString();
    for (const qsizetype s : syncs) {
        SCOPED_TRACE(whole[s].toStdString());
        const QByteArray before = readAll(folder + "/project.data");
        const QString call = whole[s].section('(', 0, 0);
        childCalls(ChildSaves, folder, calls,
                   QString("%1:error=EIO:when=%2").arg(call).arg(callNumber(whole, s)), true);
        EXPECT_EQ(readAll(folder + "/project.data") != before, s > commit);
        EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
        expectWhole(folder);
        if (s > commit) {
            // Back to the project as it was, for the next sync's case.
            ASSERT_TRUE(shell.openHandedOver(folder));
            delegate()->dvd()->setCustomButtonImageResourceArray(
                {CustomButtonImageResource::createCustomButtonResourceWithPath(
                    path("button.png"))});
            saveAgain();
        }
    }
}

// A save killed while it holds the project's lock leaves the file of its
// lock beside the project; the next open removes it. A file of that name
// that the program did not make (one with something else in it) stays.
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
        const QString marker = path("committing");
        QFile::remove(marker);
        QProcess child;
        startStoppingChild(child, folder, marker,
                           "ProjectSaveSafetyTest.DISABLED_ChildStopsBeforeItsCommit");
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
        if (!c.removed) {
            EXPECT_EQ(readAll(lock), c.written);
        }
    }
}

}  // namespace
