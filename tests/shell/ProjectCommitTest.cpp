// How a save in place commits, through the launched shell and the
// program's own test executable run again as a child that saves (traced by
// strace, or failed on the way): one rename of "project.data" in the same
// project folder, no byte written to a copy it keeps or to the user's
// files, no look at the folders beside the project; what another program
// writes into the folder during the save kept; a sync that fails after the
// commit told as the disk's error, not as a change on disk.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "ProjectSaveFixture.h"
#include "RecordingServices.h"
#include "TestSupport.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindowController.h"
#include "storage/ProjectDocument.h"

namespace {

using namespace savetest;

const QString ChildSaves = "ProjectSaveSafetyTest.DISABLED_ChildSavesTheProject";

class ProjectCommitTest : public ProjectSaveFixture {};

// A save in place of a project whose copies are all there renames one
// file, its "project.data", in the same project folder (the folder's inode
// stays); it opens no copy it keeps and no file of the user's for writing,
// links, renames or removes none, and lists no folder beside the project.
TEST_F(ProjectCommitTest, ASaveInPlaceRenamesOneFileAndTouchesNothingItKeeps)
{
    const QString folder = path("Kept.brisane");
    saveNewProject(folder);
    write(folder + "/film.mov", patterned(1 << 20));
    write(path("Other.brisane/project.data"), "a project beside it");
    const ino_t project = inodeOf(folder);
    const QString copy = QFileInfo(buttonCopy()).fileName();
    const QStringList calls{"open", "openat", "creat",  "rename",   "renameat", "renameat2",
                            "link", "linkat", "unlink", "unlinkat", "truncate", "getdents64"};
    everyThread = true;
    const QStringList whole = childCalls(ChildSaves, folder, calls);
    ASSERT_FALSE(whole.isEmpty());
    const QStringList renames = whole.filter(QRegularExpression("^rename"));
    ASSERT_EQ(renames.size(), 1) << renames.join("\n").toStdString();
    EXPECT_TRUE(renames.first().contains(folder + "/project.data\""))
        << qPrintable(renames.first());
    for (const QString& name : {copy, QString("film.mov")}) {
        for (const QString& line : whole.filter(name)) {
            EXPECT_TRUE(line.startsWith("open") && line.contains("O_RDONLY") &&
                        !line.contains("O_TRUNC"))
                << qPrintable(line);
        }
    }
    const QString beside = "<" + dir.path() + ">";
    EXPECT_EQ(whole.filter("getdents64(").filter(beside), QStringList());
    EXPECT_EQ(whole.filter("Other.brisane"), QStringList());
    EXPECT_EQ(inodeOf(folder), project);
    EXPECT_EQ(readAll(folder + "/film.mov"), patterned(1 << 20));
}

// What another program writes into the project folder while a save runs
// (here right before its commit), into its top and into a copies' folder,
// is in the saved project: nothing of it is moved or dropped.
TEST_F(ProjectCommitTest, WhatIsWrittenIntoTheFolderDuringASaveIsKept)
{
    const QString folder = path("During.brisane");
    saveNewProject(folder);
    write(folder + "/notes.txt", "first");
    ProjectDocument::setBeforeCommit([](const QString& project) {
        write(project + "/export/part1", "one");
        write(project + "/notes.txt", "second");
        write(project + "/dvd-file/readme.txt", "theirs");
    });
    auto pages = delegate()->dvd()->pageArray();
    pages.append(std::make_shared<DVDPage>());
    delegate()->dvd()->setPageArray(pages);
    saveAgain();
    ProjectDocument::setBeforeCommit(nullptr);

    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(readAll(folder + "/export/part1"), "one");
    EXPECT_EQ(readAll(folder + "/notes.txt"), "second");
    EXPECT_EQ(readAll(folder + "/dvd-file/readme.txt"), "theirs");
    EXPECT_TRUE(QFileInfo(buttonCopy()).isFile());
    EXPECT_EQ(entriesOf(dir.path()).filter("During"), QStringList{"During.brisane"});
}

// Run only as the child of the test below: opens the project in the
// launched shell and saves a change twice; the sync of the project folder
// fails each time, after the commit.
TEST_F(ProjectCommitTest, DISABLED_ChildSavesTwiceThroughTheShell)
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
        EXPECT_TRUE(told.informativeText.contains("stopped answering"))
            << qPrintable(told.informativeText);
    }
}

// A sync that fails after the commit (EIO at the sync of the project
// folder) fails the save with the disk's error; the project's change is
// this copy's own, not someone else's: the shell asks no "changed on disk"
// question, then or at the next save.
TEST_F(ProjectCommitTest, FailedSyncAfterTheCommitIsTheDisksError)
{
    const QString folder = path("Synced.brisane");
    saveNewProject(folder);
    delegate()->openNewProject();
    const QByteArray before = readAll(folder + "/project.data");
    traceOptions = QStringList{"-P", folder};
    childCalls("ProjectCommitTest.DISABLED_ChildSavesTwiceThroughTheShell", folder, {"fsync"},
               "fsync:error=EIO");
    EXPECT_NE(readAll(folder + "/project.data"), before);
}

}  // namespace
