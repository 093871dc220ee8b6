// Saves of a project on a small exFAT volume, as on a USB stick (no hard
// links: every new copy is a full one), through the launched shell's Save
// and Open: a project larger than half the volume saves again and again, a
// save of it killed halfway leaves it whole for the next open and nothing
// after the next save, what another program writes into the project folder
// during a save is kept, and what it renames to the name of a new copy is
// not taken for it, while a file imported again after it changed is saved
// as it is now; a project folder moved during a save keeps its files and
// gets nothing of the save. Where no locks are offered either, a killed
// save leaves the project whole.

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
#include <map>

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
// unchanged files (the music, a slideshow's photo, a button picture) stay
// where they are, so that a save needs room only for what is new.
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

// A save of such a project killed once it wrote a new copy and
// "project.data" beside its name leaves every file the project uses where
// it is: the next open finds nothing missing, and the next save leaves
// nothing of the killed one.
TEST_F(ProjectSaveOnStickTest, KilledSaveOfALargeProjectLeavesItWhole)
{
    const QString folder = stick("Cut.brisane");
    const Copies copies = saveLargeProject(folder);
    ASSERT_FALSE(HasFatalFailure());
    const QString marker = path("stopped");
    QProcess child;
    startStoppingChild(child, folder, marker, "ProjectSaveSafetyTest.DISABLED_ChildStopsInItsSave");
    ASSERT_FALSE(HasFatalFailure());
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(60000));
    expectKept(copies);

    alerts().alerts.clear();
    ASSERT_TRUE(shell.openHandedOver(folder));
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    addPageAndSave();
    EXPECT_TRUE(alerts().alerts.isEmpty()) << alerts().messages().join("|").toStdString();
    expectKept(copies);
    EXPECT_EQ(entriesOf(volume->path()), QStringList{"Cut.brisane"});
    EXPECT_EQ(entriesOf(folder).filter(".project.data-"), QStringList());
    EXPECT_EQ(entriesOf(folder + "/dvd-file").size(), 2);
}

// Another program that renames a file of its own to the name of the copy a
// save in place is writing (of a new music file, copied in full from another
// volume) does not get its file into the project, nor loses it to the
// save: the copy takes a name beside it, on the stick as where files can be
// hard links. Once saved, the project no longer names that file, and it
// goes with the save's other unnamed copies; a save that fails leaves it.
TEST_F(ProjectSaveOnStickTest, FileRenamedToACopysNameDuringASaveIsNotTaken)
{
    // A copy being written stays under its temporary name until the test
    // opens the gate: the other program's rename comes while it is written.
    const QString gate = qEnvironmentVariable("BRISANE_SHIM_RENAME_GATE");
    if (gate.isEmpty()) {
        testsupport::ShimmedVolumes volumes;
        volumes.renameGate = path("gate");
        volumes.gatedRenames = "/.brisane-new-";
        testsupport::rerunOnShimmedVolumes(
            "ProjectSaveOnStickTest.FileRenamedToACopysNameDuringASaveIsNotTaken", volumes, {});
        return;
    }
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
        write(gate, "open\n");
        saveNewProject(c.project);
        ASSERT_TRUE(QFile::remove(gate));
        const QString button = buttonCopy();
        const QByteArray picture = readAll(button);
        auto music = MusicData::musicDataWithPath(c.music);
        ASSERT_TRUE(music);
        const QString taken = c.project + "/dvd-file/" + music->fileSource()->savedFileName();
        auto menu = std::make_shared<DVDPage>();
        menu->setMusic(music);
        delegate()->dvd()->setPageArray({menu});
        if (c.fails) {
            ProjectDocument::setArchiveWriter(
                [](const QString&, const QByteArray&) { return false; });
        }
        shell.controller()->setDocumentEdited(true);
        delegate()->saveProjectAction();
        bool copying = false;
        while (!copying && delegate()->isBusy()) {
            copying = !entriesOf(c.project + "/dvd-file").filter(".brisane-new-").isEmpty();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        write(c.project + "/foreign.tmp", "another program's file\n");
        EXPECT_EQ(::rename(QFile::encodeName(c.project + "/foreign.tmp").constData(),
                           QFile::encodeName(taken).constData()),
                  0);
        write(gate, "open\n");
        waitIdle();
        ProjectDocument::setArchiveWriter(nullptr);
        ASSERT_TRUE(copying) << "the save ended before it was seen copying";

        EXPECT_EQ(alerts().alerts.size(), c.fails ? 1 : 0)
            << alerts().messages().join("|").toStdString();
        alerts().alerts.clear();
        EXPECT_EQ(shell.controller()->isDocumentEdited(), c.fails);
        EXPECT_EQ(buttonCopy(), button);
        EXPECT_EQ(readAll(button), picture);
        const QString copy = music->fileSource()->path();
        if (c.fails) {
            EXPECT_EQ(readAll(taken), "another program's file\n");
        } else {
            EXPECT_NE(copy, taken);
            EXPECT_TRUE(copy.startsWith(c.project + "/dvd-file/")) << qPrintable(copy);
            EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(c.music).size());
        }
        QFile::remove(c.music);
    }
}

// The project folder renamed, or carried away with the folder it lies in,
// while a save of it on the stick runs: the save fails saying so, and the
// moved project holds its files and nothing the save wrote.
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
// was changed there would take the earlier one's copy name: the save keeps
// the earlier copy as it is and saves the picture as it is now under a name
// beside it, on the stick as where files can be hard links.
TEST_F(ProjectSaveOnStickTest, PictureImportedAgainAfterItChangedIsSavedAsItIsNow)
{
    for (const QString& folder : {stick("Again.brisane"), path("Again.brisane")}) {
        SCOPED_TRACE(folder.toStdString());
        saveNewProject(folder);
        const QByteArray earlier = readAll(buttonCopy());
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
        const auto all = delegate()->dvd()->customButtonImageResourceArray();
        ASSERT_EQ(all.size(), 2);
        QStringList paths;
        for (const auto& button : all) {
            const auto custom = std::dynamic_pointer_cast<CustomButtonImageResource>(button);
            ASSERT_TRUE(custom);
            EXPECT_TRUE(custom->fileSource()->path().startsWith(folder));
            paths << custom->fileSource()->path();
        }
        EXPECT_EQ(readAll(paths[0]), earlier);
        EXPECT_EQ(readAll(paths[1]), now);
        QDir(folder).removeRecursively();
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
