// Saves of a project on a small exFAT volume, as on a USB stick (no hard
// links: every file a save does not move is a full copy), through the
// launched shell's Save and Open: a project larger than half the volume
// saves again and again, a save of it killed halfway leaves it whole for the
// next open or save, what another program writes into the project folder
// on either side of the swap is kept, newest first, and what it renames to
// the name of one of the project's own copies is not taken for it, while a
// file imported again after it changed is saved as it is now; a project
// folder moved during a save keeps the files the save had moved out of it.
// Where no locks are offered either, a killed save leaves the project whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <atomic>
#include <map>
#include <thread>

#include "ChildTestRun.h"
#include "ExfatVolume.h"
#include "ProjectSaveFixture.h"
#include "TestSupport.h"
#include "media/PhotoItem.h"
#include "media/RenderItem.h"
#include "model/DVDPage.h"
#include "model/DataResource.h"
#include "model/MusicData.h"
#include "model/SectionDataResource.h"

namespace {

using namespace savetest;

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

class ProjectSaveOnStickTest : public ProjectSaveFixture {
protected:
    void SetUp() override
    {
        ProjectSaveFixture::SetUp();
        ASSERT_EQ(::geteuid(), 0u) << "mounting an exFAT image needs the superuser";
        volume = std::make_unique<testsupport::ExfatVolume>(path("stick.img"), path("stick"),
                                                            qint64(48) << 20);
        ASSERT_TRUE(volume->error().isEmpty()) << qPrintable(volume->error());
    }
    void TearDown() override
    {
        // The project's open mark goes before the volume.
        delegate()->openNewProject();
        if (volume) {
            EXPECT_TRUE(volume->unmount()) << qPrintable(volume->error());
        }
        ProjectSaveFixture::TearDown();
    }

    QString stick(const QString& name) const { return volume->path() + "/" + name; }

    // A project of a button picture, a one-photo slideshow and a menu page
    // whose music takes more than half the volume's free room, saved through
    // the panel into `folder`: the digest of each of its copies there.
    using Copies = std::map<QString, QByteArray>;
    Copies saveLargeProject(const QString& folder)
    {
        // 16-bit stereo at 48 kHz: 192000 bytes a second.
        const qint64 seconds = volume->freeBytes() * 6 / 10 / 192000;
        const QString song = path("song.wav");
        EXPECT_TRUE(testsupport::generateMedia(
            song, {"-f", "lavfi", "-i", QString("anoisesrc=d=%1:r=48000").arg(seconds), "-ac", "2",
                   "-c:a", "pcm_s16le"}));
        QImage photo(320, 240, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        EXPECT_TRUE(photo.save(path("photo.png")));
        saveNewProject(folder);
        auto music = MusicData::musicDataWithPath(song);
        EXPECT_TRUE(music);
        auto menu = std::make_shared<DVDPage>();
        menu->setMusic(music);
        delegate()->dvd()->setPageArray({menu});
        const auto show = SectionDataResource::resourceWithImagePaths({path("photo.png")});
        EXPECT_TRUE(show);
        delegate()->dateResource()->addSectionDataResourceToArray(show);
        saveAgain();
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        const QString musicCopy = music->fileSource()->path();
        EXPECT_GT(QFileInfo(musicCopy).size(), volume->freeBytes());
        Copies copies;
        for (const QString& copy :
             {musicCopy, show->imageSource()->mtAryPhotoItems().first()->strImagePath(),
              buttonCopy()}) {
            EXPECT_TRUE(copy.startsWith(folder + "/")) << qPrintable(copy);
            copies[copy] = digestOf(copy);
        }
        return copies;
    }
    // Each of `copies` is there as it was.
    static void expectKept(const Copies& copies)
    {
        for (const auto& [copy, digest] : copies) {
            EXPECT_EQ(digestOf(copy), digest) << qPrintable(copy);
        }
    }
    // The Add Page command's change, saved.
    void addPageAndSave()
    {
        auto pages = delegate()->dvd()->pageArray();
        pages.append(std::make_shared<DVDPage>());
        delegate()->dvd()->setPageArray(pages);
        saveAgain();
    }

    std::unique_ptr<testsupport::ExfatVolume> volume;
};

// A project larger than half the volume saves in place again and again: its
// unchanged files (the music, a slideshow's photo, a button picture) are
// moved into the new folder, not copied, so that a save needs room only for
// what is new.
TEST_F(ProjectSaveOnStickTest, LargeProjectSavesAgainAndAgain)
{
    const QString folder = stick("P.brisane");
    const Copies copies = saveLargeProject(folder);
    ASSERT_FALSE(HasFatalFailure());
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        const QByteArray before = readAll(folder + "/project.data");
        addPageAndSave();
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        EXPECT_NE(readAll(folder + "/project.data"), before);
        EXPECT_FALSE(shell.controller()->isDocumentEdited());
        expectKept(copies);
        EXPECT_EQ(entriesOf(volume->path()), QStringList{"P.brisane"});
    }
}

// A save of such a project killed once its new folder holds the files it
// moved there leaves the project folder without them; the next open, or a
// save, brings them back before anything reads the project, over a file
// another program put at one's name meanwhile: the project is whole,
// nothing is missing, and no working folder stays. A copy that cannot come
// back (a folder at its name) keeps its working folder until it can.
TEST_F(ProjectSaveOnStickTest, KilledSaveOfALargeProjectIsBroughtBackWhole)
{
    const struct Case {
        const char* name;
        bool byOpen;
        // A folder stands at another copy's name at the first open.
        bool blocked = false;
    } cases[]{{"then open", true},
              {"then save", false},
              {"then open with a folder at a copy's name, then again", true, true}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = stick(QString("Cut%1.brisane").arg(number++));
        const Copies copies = saveLargeProject(folder);
        ASSERT_FALSE(HasFatalFailure());
        const QString marker = path("stopped");
        QFile::remove(marker);
        QProcess child;
        startStoppingChild(child, folder, marker,
                           "ProjectSaveSafetyTest.DISABLED_ChildStopsInItsSave");
        ASSERT_FALSE(HasFatalFailure());
        for (const auto& [copy, digest] : copies) {
            EXPECT_FALSE(QFileInfo::exists(copy)) << qPrintable(copy);
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(60000));
        // Another program renames a file of its own to a copy's name.
        const QString taken = copies.begin()->first;
        write(stick("theirs"), "another program's");
        ASSERT_EQ(::rename(QFile::encodeName(stick("theirs")).constData(),
                           QFile::encodeName(taken).constData()),
                  0);

        if (c.blocked) {
            // The copy that cannot come back stays in the working folder,
            // which is kept until it can.
            const QString blocked = std::next(copies.begin())->first;
            ASSERT_TRUE(QDir().mkpath(blocked));
            shell.openHandedOver(folder);
            waitIdle();
            EXPECT_EQ(entriesOf(volume->path()).filter(".saving-").size(), 1);
            ASSERT_TRUE(QDir().rmdir(blocked));
            delegate()->openNewProject();
        }

        alerts().alerts.clear();
        if (c.byOpen) {
            ASSERT_TRUE(shell.openHandedOver(folder));
        } else {
            addPageAndSave();
            EXPECT_FALSE(shell.controller()->isDocumentEdited());
        }
        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        expectKept(copies);
        EXPECT_EQ(entriesOf(volume->path()).filter(".saving-"), QStringList());
        QDir(folder).removeRecursively();
    }
}

// What another program writes into the project folder around the swap is
// kept, the newest of each: a folder new since the save carried the
// folder's entries holds what it held and what was written into the folder
// of that name made again in the new project; a note changed in the
// previous folder after the carry, then written to in place in the new
// project, keeps that last write. (What is written into the new project
// right after the swap is written here into the new folder right before
// it: the same folder, under its working name.)
TEST_F(ProjectSaveOnStickTest, WhatIsWrittenOnBothSidesOfTheSwapIsKept)
{
    const QString folder = stick("Both.brisane");
    saveNewProject(folder);
    write(folder + "/notes.txt", "first");
    ProjectDocument::setBeforeSwap([this](const QString& project) {
        write(project + "/export/part1", "one");
        write(project + "/notes.txt", "second");
        const QStringList working = entriesOf(volume->path()).filter(".saving-");
        ASSERT_EQ(working.size(), 1);
        const QString fresh = stick(working.first());
        write(fresh + "/export/part2", "two");
        QFile notes(fresh + "/notes.txt");
        ASSERT_TRUE(notes.open(QIODevice::Append));
        notes.write(" and third");
    });
    saveAgain();
    ProjectDocument::setBeforeSwap(nullptr);

    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(readAll(folder + "/export/part1"), "one");
    EXPECT_EQ(readAll(folder + "/export/part2"), "two");
    EXPECT_EQ(readAll(folder + "/notes.txt"), "first and third");
    EXPECT_EQ(entriesOf(volume->path()), QStringList{"Both.brisane"});
}

// Another program that renames a file of its own to the name of the
// project's copy of its button picture while a save in place copies a new
// music file in full (from another volume) does not get its file into the
// project: the save took the project's own copy before it began that copy,
// on the stick (where it moves it) as where files can be hard links, and a
// save that fails after puts the copy it moved back in its place.
TEST_F(ProjectSaveOnStickTest, FileRenamedToACopysNameDuringASaveIsNotTaken)
{
    const struct Case {
        const char* name;
        QString project;
        QString music;
        bool fails;
    } cases[]{{"project on the stick", stick("Own.brisane"), path("song.wav"), false},
              {"project where links work", path("Own.brisane"), stick("song.wav"), false},
              {"save on the stick that fails", stick("Failed.brisane"), path("song.wav"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 seconds = volume->freeBytes() / 4 / 192000;
        ASSERT_TRUE(testsupport::generateMedia(
            c.music, {"-f", "lavfi", "-i", QString("anoisesrc=d=%1:r=48000").arg(seconds), "-ac",
                      "2", "-c:a", "pcm_s16le"}));
        saveNewProject(c.project);
        const QString button = buttonCopy();
        const QByteArray picture = readAll(button);
        auto music = MusicData::musicDataWithPath(c.music);
        ASSERT_TRUE(music);
        const QString musicName = music->fileSource()->savedFileName();
        auto menu = std::make_shared<DVDPage>();
        menu->setMusic(music);
        delegate()->dvd()->setPageArray({menu});

        // The other program's rename comes once the music's copy is begun in
        // the save's working folder, and before the swap (or the failure of
        // "project.data").
        std::atomic<bool> renamed = false;
        const auto renamedFirst = [&renamed] {
            for (int wait = 0; wait < 6000 && !renamed; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        ProjectDocument::setBeforeSwap([&](const QString&) { renamedFirst(); });
        if (c.fails) {
            ProjectDocument::setArchiveWriter([&](const QString&, const QByteArray&) {
                renamedFirst();
                return false;
            });
        }
        shell.controller()->setDocumentEdited(true);
        delegate()->saveProjectAction();
        const QDir parent = QFileInfo(c.project).dir();
        bool copying = false;
        while (!copying && delegate()->isBusy()) {
            for (const QString& working : entriesOf(parent.path()).filter(".saving-")) {
                copying = copying ||
                          QFileInfo::exists(parent.filePath(working) + "/dvd-file/" + musicName);
            }
            QCoreApplication::processEvents();
        }
        write(parent.filePath("foreign.tmp"), "another program's file\n");
        EXPECT_EQ(::rename(QFile::encodeName(parent.filePath("foreign.tmp")).constData(),
                           QFile::encodeName(button).constData()),
                  0);
        renamed = true;
        waitIdle();
        ProjectDocument::setBeforeSwap(nullptr);
        ProjectDocument::setArchiveWriter(nullptr);
        ASSERT_TRUE(copying) << "the save ended before it was seen copying";

        EXPECT_EQ(alerts().alerts.size(), c.fails ? 1 : 0)
            << alerts().messages().join("|").toStdString();
        alerts().alerts.clear();
        EXPECT_EQ(shell.controller()->isDocumentEdited(), c.fails);
        EXPECT_EQ(buttonCopy(), button);
        EXPECT_EQ(readAll(button), picture);
        QFile::remove(c.music);
    }
}

// The project folder renamed, or carried away with the folder it lies in,
// while a save of it on the stick runs: the save fails saying so, and the
// moved project holds every file the save had moved out of it.
TEST_F(ProjectSaveOnStickTest, ProjectFolderMovedDuringASaveKeepsItsFiles)
{
    const struct Case {
        const char* name;
        bool parent;
    } cases[]{{"renamed", false}, {"its folder renamed", true}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString place = stick(QString("place%1").arg(number++));
        ASSERT_TRUE(QDir().mkpath(place));
        const QString folder = place + "/Moved.brisane";
        saveNewProject(folder);
        const QString copy = "/dvd-file/" + QFileInfo(buttonCopy()).fileName();
        const QByteArray picture = readAll(buttonCopy());
        const QString movedTo =
            c.parent ? place + "-moved/Moved.brisane" : place + "/Elsewhere.brisane";
        ProjectDocument::setArchiveWriter([&](const QString& file, const QByteArray& data) {
            EXPECT_TRUE(c.parent ? QDir().rename(place, place + "-moved")
                                 : QDir().rename(folder, movedTo));
            QSaveFile archive(file);
            return archive.open(QIODevice::WriteOnly) && archive.write(data) == data.size() &&
                   archive.commit();
        });
        saveAgain();
        ProjectDocument::setArchiveWriter(nullptr);

        ASSERT_EQ(alerts().alerts.size(), 1);
        const QString told = alerts().alerts.first().content.informativeText;
        EXPECT_TRUE(told.contains("was moved or deleted")) << qPrintable(told);
        alerts().alerts.clear();
        EXPECT_EQ(readAll(movedTo + copy), picture);
        EXPECT_EQ(entriesOf(movedTo), (QStringList{"dvd-file", "project.data"}));
        EXPECT_EQ(entriesOf(QFileInfo(movedTo).path()).filter(".saving-"), QStringList());
    }
}

// A picture imported again under the path of an earlier import after it
// was changed there takes the earlier one's copy name: the save keeps the
// picture as it is now for both, on the stick as where files can be hard
// links, as it did before it took the project's own copies first.
TEST_F(ProjectSaveOnStickTest, PictureImportedAgainAfterItChangedIsSavedAsItIsNow)
{
    for (const QString& folder : {stick("Again.brisane"), path("Again.brisane")}) {
        SCOPED_TRACE(folder.toStdString());
        saveNewProject(folder);
        // Written anew (not in place, where a hard link of it would change
        // too), and later than the copy was made.
        ASSERT_TRUE(QFile::remove(path("button.png")));
        QImage changed(64, 48, QImage::Format_RGB32);
        changed.fill(Qt::yellow);
        ASSERT_TRUE(changed.save(path("button.png")));
        QFile file(path("button.png"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
        file.close();
        const QByteArray now = readAll(path("button.png"));
        auto buttons = delegate()->dvd()->customButtonImageResourceArray();
        buttons.append(
            CustomButtonImageResource::createCustomButtonResourceWithPath(path("button.png")));
        delegate()->dvd()->setCustomButtonImageResourceArray(buttons);
        saveAgain();

        EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
        for (const auto& button : delegate()->dvd()->customButtonImageResourceArray()) {
            const auto custom = std::dynamic_pointer_cast<CustomButtonImageResource>(button);
            ASSERT_TRUE(custom);
            EXPECT_TRUE(custom->fileSource()->path().startsWith(folder));
            EXPECT_EQ(readAll(custom->fileSource()->path()), now);
        }
    }
}

class ProjectSaveWithoutLocksTest : public ProjectSaveFixture {};

// A volume that offers neither hard links nor locks (a network share whose
// lock manager is away; here a preloaded library makes it so): a save killed
// there leaves the project whole for the next open. (No lock tells there
// when a save has ended, which its process, perhaps on another machine, may
// not tell either: such a save copies the project's files rather than move
// them out of the project folder.)
TEST_F(ProjectSaveWithoutLocksTest, KilledSaveLeavesTheProjectWhole)
{
    if (!testsupport::isNoLocksChild()) {
        testsupport::rerunWithoutLocks(
            "ProjectSaveWithoutLocksTest.KilledSaveLeavesTheProjectWhole", true);
        return;
    }
    const QString folder = path("Share.brisane");
    saveNewProject(folder);
    const QString button = buttonCopy();
    const QByteArray picture = readAll(button);
    const QString marker = path("stopped");
    QProcess child;
    startStoppingChild(child, folder, marker, "ProjectSaveSafetyTest.DISABLED_ChildStopsInItsSave");
    ASSERT_FALSE(HasFatalFailure());
    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000));

    alerts().alerts.clear();
    ASSERT_TRUE(shell.openHandedOver(folder));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    EXPECT_EQ(buttonCopy(), button);
    EXPECT_EQ(readAll(button), picture);
}

}  // namespace
