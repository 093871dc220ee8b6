// What others do to a project folder while a save of it runs, through the
// launched shell's Save and Open: another program writing into the folder
// until the very commit loses nothing it wrote, another copy's save of the
// project meanwhile waits and replaces nothing without asking, and a
// project folder moved away is said to be.

#include <gtest/gtest.h>
#include <stdio.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ProjectSaveFixture.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "storage/ProjectSave.h"
#include "storage/ProjectStorage.h"

namespace {

using namespace savetest;

class ProjectSaveMeanwhileTest : public ProjectSaveFixture {
protected:
    // Saves the open project again, or (`another`) a new project over it
    // through the Save panel.
    void saveOver(const QString& folder, bool another)
    {
        if (another) {
            delegate()->openNewProject();
            answers.append(folder);
        }
        saveAgain();
    }
};

// What another program writes into the project folder while a save runs,
// up to the moment of its commit, is in the saved project: new
// files and folders, a note replaced whole as editors save one, a file
// written to in place, and what the user kept there before; for a save of
// the open project and for another project saved over it alike.
TEST_F(ProjectSaveMeanwhileTest, WhatIsWrittenIntoTheFolderRightBeforeTheCommitIsKept)
{
    const struct Case {
        const char* name;
        bool another;
    } cases[]{{"a save", false}, {"another project saved over it", true}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("Late%1.brisane").arg(number++));
        saveNewProject(folder);
        write(folder + "/notes.txt", "first");
        write(folder + "/drafts/one.txt", "one");
        write(folder + "/log.txt", "begun");
        ProjectDocument::setBeforeCommit([](const QString& project) {
            write(project + "/late.txt", "late");
            write(project + "/drafts/late.txt", "late draft");
            write(project + "/new folder/inner.txt", "inner");
            write(project + "/.notes.txt.swp", "second");
            ASSERT_EQ(::rename(QFile::encodeName(project + "/.notes.txt.swp").constData(),
                               QFile::encodeName(project + "/notes.txt").constData()),
                      0);
            QFile log(project + "/log.txt");
            ASSERT_TRUE(log.open(QIODevice::Append));
            log.write(" and ended");
        });
        saveOver(folder, c.another);
        ProjectDocument::setBeforeCommit(nullptr);

        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        const struct {
            const char* name;
            QByteArray content;
        } kept[]{{"notes.txt", "second"},   {"log.txt", "begun and ended"},
                 {"drafts/one.txt", "one"}, {"drafts/late.txt", "late draft"},
                 {"late.txt", "late"},      {"new folder/inner.txt", "inner"}};
        for (const auto& entry : kept) {
            EXPECT_EQ(readAll(folder + "/" + entry.name), entry.content) << entry.name;
        }
        EXPECT_FALSE(QFileInfo::exists(folder + "/.notes.txt.swp"));
        EXPECT_TRUE(QFileInfo(folder + "/project.data").isFile());
        EXPECT_EQ(entriesOf(dir.path()).filter(".Late"), QStringList());
        EXPECT_EQ(entriesOf(folder).filter(".brisane-"), QStringList());
    }
}

// Another program writing notes into the project folder as fast as it can
// all through a save (a shell loop, as a user's script would) loses none:
// every note it wrote is in the saved project, beside the thousands of
// files the user keeps there.
TEST_F(ProjectSaveMeanwhileTest, NotesWrittenAllThroughASaveAreKept)
{
    const QString folder = path("Busy.brisane");
    saveNewProject(folder);
    constexpr int UserFiles = 2000;
    for (int i = 0; i < UserFiles; ++i) {
        write(folder + QString("/kept/file-%1.txt").arg(i), "k");
    }
    const QString written = path("written.log");
    const QString stop = path("stop");
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start("sh", {"-c",
                        "i=0; while [ ! -e \"$3\" ]; do"
                        "  if echo x 2>/dev/null > \"$1/note-$i.txt\"; then echo $i >> \"$2\"; fi;"
                        "  i=$((i+1));"
                        " done",
                        "sh", folder, written, stop});
    ASSERT_TRUE(writer.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(written).size() > 0, 30000);

    saveAgain();
    write(stop, "");
    ASSERT_TRUE(writer.waitForFinished(30000));

    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    const QStringList notes = QString::fromLatin1(readAll(written)).split('\n', Qt::SkipEmptyParts);
    QStringList lost;
    for (const QString& note : notes) {
        if (!QFileInfo::exists(folder + "/note-" + note + ".txt")) {
            lost << note;
        }
    }
    EXPECT_EQ(lost, QStringList()) << "of " << notes.size() << " notes written";
    EXPECT_EQ(entriesOf(folder + "/kept").size(), UserFiles);
    EXPECT_EQ(entriesOf(dir.path()).filter(".Busy"), QStringList());
}

// Run only as the child of the test below: opens the project, marks that
// it did, takes its button away and saves it, as another copy of the
// program does; its save must find the project changed on disk.
TEST_F(ProjectSaveMeanwhileTest, DISABLED_ChildSavesItsOwnChange)
{
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    ASSERT_FALSE(project.isEmpty());
    ProjectStorage::Opened opened = ProjectStorage::open(project);
    ASSERT_TRUE(opened.roots) << qPrintable(opened.error);
    write(qEnvironmentVariable(ChildMarkerVariable), "opened");
    opened.roots->disc->setCustomButtonImageResourceArray({});
    const ProjectStorage::Saved save = ProjectStorage::save(
        *opened.roots, project, ProjectStorage::MissingFiles::Refuse, std::move(opened.folder));
    ASSERT_EQ(save.outcome, ProjectStorage::Outcome::ChangedOnDisk) << qPrintable(save.error);
}

// Another copy that opened the project and saves it while this copy saves
// another project over it (Save As) waits for that save to end, then finds
// the project changed and writes nothing: neither save drops the other's
// without asking.
TEST_F(ProjectSaveMeanwhileTest, AnotherCopysSaveMeanwhileWaitsAndAsks)
{
    const QString folder = path("Shared.brisane");
    saveNewProject(folder);
    write(folder + "/notes.txt", "mine");
    const QString marker = path("opened");
    // The other copy opens the project while this one writes, and saves.
    std::thread other;
    std::atomic<int> status{-1};
    ProjectDocument::setArchiveWriter([&](const QString& file, const QByteArray& data) {
        ProjectDocument::setArchiveWriter(nullptr);
        const QString command =
            QString(
                "env %1='%2' %3='%4' '%5' --gtest_also_run_disabled_tests "
                "--gtest_filter=ProjectSaveMeanwhileTest.DISABLED_ChildSavesItsOwnChange")
                .arg(ChildProjectVariable, folder, ChildMarkerVariable, marker,
                     QCoreApplication::applicationFilePath());
        other = std::thread(
            [&status, command] { status = std::system(command.toLocal8Bit().constData()); });
        for (int wait = 0; wait < 12000 && !QFileInfo::exists(marker); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QSaveFile archive(file);
        return archive.open(QIODevice::WriteOnly) && archive.write(data) == data.size() &&
               archive.commit();
    });
    // A project of its own, with a button and one more page.
    delegate()->openNewProject();
    delegate()->dvd()->setCustomButtonImageResourceArray(
        {CustomButtonImageResource::createCustomButtonResourceWithPath(path("button.png"))});
    auto pages = delegate()->dvd()->pageArray();
    pages.append(std::make_shared<DVDPage>());
    delegate()->dvd()->setPageArray(pages);
    answers.append(folder);
    saveAgain();
    const QByteArray saved = readAll(folder + "/project.data");
    ASSERT_TRUE(other.joinable());
    other.join();
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_EQ(status, 0) << "the other copy's save did not find the project changed";

    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_FALSE(shell.controller()->isDocumentEdited());
    EXPECT_EQ(readAll(folder + "/project.data"), saved);
    EXPECT_TRUE(QFileInfo(buttonCopy()).isFile());
    EXPECT_EQ(readAll(folder + "/notes.txt"), "mine");
    EXPECT_EQ(entriesOf(dir.path()).filter(".Shared"), QStringList());
}

// Every entry below `folder` whose name holds `part`, hidden ones too.
QStringList entriesNamed(const QString& folder, const QString& part)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (it.next().contains(part)) {
            found << it.filePath();
        }
    }
    return found;
}

// The project folder renamed, deleted, or carried away with the folder it
// lies in while the project is saved: the save fails saying that the folder
// was moved or deleted (not blaming a file), and leaves nothing of it
// anywhere, nor the moved project changed.
TEST_F(ProjectSaveMeanwhileTest, ProjectFolderMovedWhileItIsSavedIsSaidSo)
{
    enum class Move { Renamed, Deleted, ParentRenamed };
    const struct Case {
        const char* name;
        Move move;
    } cases[]{{"renamed", Move::Renamed},
              {"deleted", Move::Deleted},
              {"its folder renamed", Move::ParentRenamed}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString place = path(QString("place%1").arg(number++));
        const QString folder = place + "/Moved.brisane";
        ASSERT_TRUE(QDir().mkpath(place));
        saveNewProject(folder);
        write(folder + "/notes.txt", "mine");
        const QByteArray saved = readAll(folder + "/project.data");
        QString movedTo;
        ProjectDocument::setArchiveWriter([&](const QString& file, const QByteArray& data) {
            ProjectDocument::setArchiveWriter(nullptr);
            bool moved = false;
            switch (c.move) {
                case Move::Renamed:
                    movedTo = place + "/Elsewhere.brisane";
                    moved = QDir().rename(folder, movedTo);
                    break;
                case Move::Deleted:
                    moved = QDir(folder).removeRecursively();
                    break;
                case Move::ParentRenamed:
                    movedTo = place + "-moved/Moved.brisane";
                    moved = QDir().rename(place, place + "-moved");
                    break;
            }
            EXPECT_TRUE(moved);
            QSaveFile archive(file);
            return archive.open(QIODevice::WriteOnly) && archive.write(data) == data.size() &&
                   archive.commit();
        });
        saveAgain();

        ASSERT_EQ(alerts().alerts.size(), 1);
        const QString told = alerts().alerts.first().content.informativeText;
        EXPECT_EQ(told.toStdString(), "The project folder \"" + folder.toStdString() +
                                          "\" was moved or deleted while it was saved.");
        alerts().alerts.clear();
        EXPECT_EQ(entriesNamed(dir.path(), ".saving-"), QStringList());
        EXPECT_EQ(entriesNamed(dir.path(), ".old-"), QStringList());
        if (!movedTo.isEmpty()) {
            EXPECT_EQ(readAll(movedTo + "/project.data"), saved);
            EXPECT_EQ(readAll(movedTo + "/notes.txt"), "mine");
            EXPECT_EQ(entriesOf(movedTo), (QStringList{"dvd-file", "notes.txt", "project.data"}));
        }
    }
}

}  // namespace
