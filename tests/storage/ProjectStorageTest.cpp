// The storage's two entries, below the shell: an open answers the roots and
// what the user must be told (sources missing, a project a cut save of an
// earlier version left hidden brought back or its copies named, leftovers),
// a save its outcome (saved with its stamp, files missing, changed on disk,
// a wait cancelled, a lock that cannot be taken, and once where no locks
// are offered).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <atomic>
#include <chrono>
#include <thread>

#include "ChildTestRun.h"
#include "TestSupport.h"
#include "model/CustomButtonImageResource.h"
#include "model/DVDFileSource.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "model/DataResource.h"
#include "platform/FileLock.h"
#include "storage/EarlierLeftovers.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectLock.h"
#include "storage/ProjectSave.h"
#include "storage/ProjectSaveLock.h"
#include "storage/ProjectStorage.h"

namespace {

using Outcome = ProjectStorage::Outcome;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class ProjectStorageTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A project of one user button picture, not saved yet.
    ProjectRoots newProject() const
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        EXPECT_TRUE(image.save(path("button.png")));
        ProjectRoots roots{std::make_shared<DataResource>(), std::make_shared<DVDResource>()};
        roots.disc->setCustomButtonImageResourceArray(
            {CustomButtonImageResource::createCustomButtonResourceWithPath(path("button.png"))});
        return roots;
    }
    static QString buttonSource(const ProjectRoots& roots)
    {
        const auto button = std::dynamic_pointer_cast<CustomButtonImageResource>(
            roots.disc->customButtonImageResourceArray().value(0));
        return button ? button->fileSource()->path() : QString();
    }
    // `roots` saved as a new project into `folder`.
    ProjectStorage::Saved saved(const ProjectRoots& roots, const QString& folder) const
    {
        return ProjectStorage::save(roots, folder, ProjectStorage::MissingFiles::Refuse, {});
    }

    QTemporaryDir dir = testsupport::makeTempDir();
};

}  // namespace

// A save answers what it wrote and points the project at its copies; an
// open of the folder answers the same project, with what the user must be
// told.
TEST_F(ProjectStorageTest, OpenAnswersTheProjectAndWhatToTell)
{
    enum class Then {
        Nothing,
        SourceGone,
        CutBetweenRenames,
        CutWhileASaveRuns,
        UnmarkedCopy,
        NoProject
    };
    const struct Case {
        const char* name;
        Then then;
    } cases[]{{"a saved project", Then::Nothing},
              {"its button's copy gone", Then::SourceGone},
              {"a save cut between its renames", Then::CutBetweenRenames},
              {"cut while another save still runs", Then::CutWhileASaveRuns},
              {"only an unmarked copy beside it", Then::UnmarkedCopy},
              {"no project.data", Then::NoProject}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("Open%1.brisane").arg(number++));
        const QString aside = path(QString(".Open%1.brisane.old-0").arg(number - 1));
        const ProjectRoots roots = newProject();
        const ProjectStorage::Saved save = saved(roots, folder);
        ASSERT_EQ(save.outcome, Outcome::Saved) << qPrintable(save.error);
        EXPECT_EQ(save.folder.digest(), ProjectSave::stampOf(folder).digest);
        EXPECT_TRUE(buttonSource(roots).startsWith(folder + "/"))
            << qPrintable(buttonSource(roots));
        // An ended working folder of an earlier version's save lies beside
        // every project.
        const QString ended = path(QString(".Open%1.brisane.saving-a1b2c3").arg(number - 1));
        ASSERT_TRUE(QDir().mkpath(ended));
        ASSERT_TRUE(writeFile(ended + "/" + EarlierLeftovers::OwnerFileName, "1\n"));

        FileLock running;
        if (c.then == Then::SourceGone) {
            ASSERT_TRUE(QFile::remove(buttonSource(roots)));
        } else if (c.then == Then::UnmarkedCopy) {
            ASSERT_TRUE(QDir().rename(folder, aside));
        } else if (c.then == Then::CutBetweenRenames || c.then == Then::CutWhileASaveRuns) {
            ASSERT_TRUE(QDir().rename(folder, aside));
            ASSERT_TRUE(writeFile(aside + "/" + EarlierLeftovers::AsideFileName,
                                  "0123456789abcdef0123456789abcdef\n"));
            if (c.then == Then::CutWhileASaveRuns) {
                running = FileLock::take(ended + "/" + EarlierLeftovers::OwnerFileName);
                ASSERT_TRUE(running.isHeld());
            }
        } else if (c.then == Then::NoProject) {
            ASSERT_TRUE(QFile::remove(folder + "/project.data"));
        }

        const ProjectStorage::Opened opened = ProjectStorage::open(folder);
        EXPECT_TRUE(opened.leftovers.isEmpty()) << opened.leftovers.join(" ").toStdString();
        switch (c.then) {
            case Then::Nothing:
            case Then::SourceGone:
            case Then::CutBetweenRenames:
                ASSERT_TRUE(opened.roots) << qPrintable(opened.error);
                EXPECT_EQ(opened.folder.digest(), save.folder.digest());
                EXPECT_EQ(buttonSource(*opened.roots), buttonSource(roots));
                EXPECT_EQ(opened.missing.size(), c.then == Then::SourceGone ? 1 : 0);
                EXPECT_FALSE(QFileInfo::exists(aside));
                EXPECT_FALSE(QFileInfo::exists(ended)) << "the ended save's folder goes";
                break;
            case Then::CutWhileASaveRuns:
                EXPECT_FALSE(opened.roots);
                EXPECT_TRUE(QFileInfo::exists(aside)) << "not taken from the running save";
                EXPECT_TRUE(QFileInfo::exists(ended)) << "a running save's folder stays";
                break;
            case Then::UnmarkedCopy:
                EXPECT_FALSE(opened.roots);
                EXPECT_TRUE(opened.error.contains(aside)) << qPrintable(opened.error);
                EXPECT_TRUE(QFileInfo::exists(aside));
                break;
            case Then::NoProject:
                EXPECT_FALSE(opened.roots);
                EXPECT_FALSE(opened.error.isEmpty());
                break;
        }
    }
}

// A save answers why it wrote nothing: files it cannot copy, a project
// someone else saved meanwhile, a wait the user ended, a turn it cannot
// take; the folder is as it was each time.
TEST_F(ProjectStorageTest, SaveAnswersWhyItWroteNothing)
{
    enum class Then {
        SourceGone,
        ChangedOnDisk,
        WaitCancelled,
        LockIsAFolder,
        LockIsAPipe,
        LockIsALink
    };
    const struct Case {
        const char* name;
        Then then;
        Outcome outcome;
    } cases[]{{"a source gone", Then::SourceGone, Outcome::Failed},
              {"changed on disk", Then::ChangedOnDisk, Outcome::ChangedOnDisk},
              {"another save's turn, the wait cancelled", Then::WaitCancelled, Outcome::Cancelled},
              {"a folder where the save's lock goes", Then::LockIsAFolder, Outcome::Failed},
              {"a pipe where the save's lock goes", Then::LockIsAPipe, Outcome::Failed},
              {"a link where the save's lock goes", Then::LockIsALink, Outcome::Failed}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("Save%1.brisane").arg(number++));
        const ProjectRoots roots = newProject();
        ProjectStorage::Saved first = saved(roots, folder);
        ASSERT_EQ(first.outcome, Outcome::Saved) << qPrintable(first.error);
        const QByteArray digest = first.folder.digest();

        FileLock otherSave;
        int waits = 0;
        ProjectStorage::Wait wait;
        wait.began = [&] { ++waits; };
        wait.cancelled = [] { return true; };
        if (c.then == Then::SourceGone) {
            ASSERT_TRUE(QFile::remove(buttonSource(roots)));
        } else if (c.then == Then::ChangedOnDisk) {
            ASSERT_TRUE(writeFile(folder + "/project.data", "another program's"));
        } else if (c.then == Then::WaitCancelled) {
            otherSave = FileLock::take(ProjectSaveLock::lockPathFor(folder));
            ASSERT_TRUE(otherSave.isHeld());
        } else if (c.then == Then::LockIsAFolder) {
            ASSERT_TRUE(QDir().mkpath(ProjectSaveLock::lockPathFor(folder)));
        } else if (c.then == Then::LockIsAPipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(ProjectSaveLock::lockPathFor(folder)), 0644), 0);
        } else {
            ASSERT_TRUE(QFile::link(path("nowhere"), ProjectSaveLock::lockPathFor(folder)));
        }
        const QByteArray before = readAll(folder + "/project.data");
        const QStringList beside =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const ProjectStorage::Saved save =
            ProjectStorage::save(roots, folder, ProjectStorage::MissingFiles::Refuse,
                                 std::move(first.folder), ProjectStorage::Changed::Ask, wait);
        EXPECT_EQ(save.outcome, c.outcome) << qPrintable(save.error);
        // The open project's folder comes back as it was handed in.
        EXPECT_EQ(save.folder.path(), folder);
        EXPECT_EQ(save.folder.digest(), digest);
        EXPECT_EQ(save.folder.markedPath(), folder);
        EXPECT_EQ(save.missing.size(), c.then == Then::SourceGone ? 1 : 0);
        EXPECT_EQ(waits, c.then == Then::WaitCancelled ? 1 : 0);
        if (c.then >= Then::LockIsAFolder) {
            EXPECT_TRUE(save.error.contains(ProjectSaveLock::lockPathFor(folder)))
                << qPrintable(save.error);
            EXPECT_TRUE(save.error.contains("is in the way of the save lock"))
                << qPrintable(save.error);
        }
        EXPECT_EQ(readAll(folder + "/project.data"), before);
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            beside);
    }
}

// Where the file system refuses locks (here a preloaded library makes every
// lock fail with ENOLCK), saves are made without them, and the first save
// into a folder says that copies do not exclude each other there.
TEST_F(ProjectStorageTest, WhereNoLocksAreOfferedSavesSayItOnce)
{
    if (!testsupport::isNoLocksChild()) {
        testsupport::rerunWithoutLocks("ProjectStorageTest.WhereNoLocksAreOfferedSavesSayItOnce");
        return;
    }
    const ProjectRoots roots = newProject();
    const QString folder = path("Unlocked.brisane");
    ProjectStorage::Saved first = saved(roots, folder);
    ASSERT_EQ(first.outcome, Outcome::Saved) << qPrintable(first.error);
    const QString notice = ProjectStorage::takeLockNotice();
    EXPECT_TRUE(notice.contains(dir.path())) << qPrintable(notice);
    ProjectStorage::Saved again = ProjectStorage::save(
        roots, folder, ProjectStorage::MissingFiles::Refuse, std::move(first.folder));
    ASSERT_EQ(again.outcome, Outcome::Saved) << qPrintable(again.error);
    EXPECT_EQ(ProjectStorage::takeLockNotice(), QString());
    // Closed, the project leaves nothing beside it (its unlocked mark goes).
    again.folder = {};
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"button.png", "Unlocked.brisane"}));
}

// What a save gives back is the Folder of the project open afterwards: the
// one handed in, with what the save wrote, when it saved into that folder;
// a new one, marked open, when it saved into another (the old one's mark
// goes); the one handed in, still marked, when it wrote nothing.
TEST_F(ProjectStorageTest, TheFolderASaveGivesBackIsTheOpenProjects)
{
    enum class Then { SavedAgain, ChangedAndReplaced, SavedAs, SaveAsFailed };
    const struct Case {
        const char* name;
        Then then;
        Outcome outcome;
    } cases[]{{"saved again into its folder", Then::SavedAgain, Outcome::Saved},
              {"changed on disk, replaced", Then::ChangedAndReplaced, Outcome::Saved},
              {"saved as another folder", Then::SavedAs, Outcome::Saved},
              {"a save as that writes nothing", Then::SaveAsFailed, Outcome::Failed}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("Held%1.brisane").arg(number));
        const QString other = path(QString("Other%1.brisane").arg(number++));
        const ProjectRoots roots = newProject();
        ASSERT_EQ(saved(roots, folder).outcome, Outcome::Saved);
        ProjectStorage::Opened opened = ProjectStorage::open(folder);
        ASSERT_TRUE(opened.roots) << qPrintable(opened.error);
        EXPECT_EQ(opened.folder.path(), folder);
        EXPECT_EQ(opened.folder.markedPath(), QString()) << "marked only when told";
        ASSERT_FALSE(opened.folder.markOpen());
        EXPECT_EQ(opened.folder.markedPath(), folder);
        const QByteArray digest = opened.folder.digest();

        QString destination = folder;
        auto changed = ProjectStorage::Changed::Ask;
        if (c.then == Then::ChangedAndReplaced) {
            ASSERT_TRUE(writeFile(folder + "/project.data", "another program's"));
            changed = ProjectStorage::Changed::Replace;
        } else if (c.then == Then::SavedAs) {
            destination = other;
        } else if (c.then == Then::SaveAsFailed) {
            destination = other;
            ASSERT_TRUE(QFile::remove(buttonSource(*opened.roots)));
        }
        const ProjectStorage::Saved save =
            ProjectStorage::save(*opened.roots, destination, ProjectStorage::MissingFiles::Refuse,
                                 std::move(opened.folder), changed);
        ASSERT_EQ(save.outcome, c.outcome) << qPrintable(save.error);

        const QString held = c.outcome == Outcome::Saved ? destination : folder;
        EXPECT_EQ(save.folder.path(), held);
        EXPECT_EQ(save.folder.markedPath(), held);
        EXPECT_EQ(save.folder.digest(),
                  c.outcome == Outcome::Saved ? ProjectSave::stampOf(destination).digest : digest);
        EXPECT_TRUE(QFileInfo::exists(ProjectLock::lockPathFor(held)));
        EXPECT_EQ(QFileInfo::exists(ProjectLock::lockPathFor(folder)), held == folder)
            << "the mark of a folder no longer open goes";
        EXPECT_EQ(QFileInfo::exists(ProjectLock::lockPathFor(other)), held == other);
    }
}

// A project opened again in the same copy finds its own mark until the
// Folder of the first open lets go of it; then it takes the mark.
TEST_F(ProjectStorageTest, AFolderMarksItsProjectOnlyOnceTheEarlierOneLetsGo)
{
    const QString folder = path("Twice.brisane");
    ASSERT_EQ(saved(newProject(), folder).outcome, Outcome::Saved);
    ProjectStorage::Opened first = ProjectStorage::open(folder);
    ASSERT_TRUE(first.roots) << qPrintable(first.error);
    ASSERT_FALSE(first.folder.markOpen());

    ProjectStorage::Opened second = ProjectStorage::open(folder);
    ASSERT_TRUE(second.roots) << qPrintable(second.error);
    const std::optional<ProjectStorage::Owner> owner = second.folder.markOpen();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->pid, QCoreApplication::applicationPid());
    EXPECT_EQ(second.folder.markedPath(), QString());

    first.folder = {};
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::lockPathFor(folder)));
    EXPECT_FALSE(second.folder.markOpen());
    EXPECT_EQ(second.folder.markedPath(), folder);
    second.folder = {};
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::lockPathFor(folder)));
}

namespace {

// An empty project of `pages` menu pages, told apart by their number.
ProjectRoots projectOfPages(int pages)
{
    ProjectRoots roots{std::make_shared<DataResource>(), std::make_shared<DVDResource>()};
    QList<std::shared_ptr<DVDPage>> menus;
    for (int i = 0; i < pages; ++i) {
        menus << std::make_shared<DVDPage>();
    }
    roots.disc->setPageArray(menus);
    return roots;
}

}  // namespace

// Where the file system refuses locks, two copies saving one project at once
// still take turns: the save lock is a file made only where none is, and
// the later save waits for it, then finds the project changed and asks
// instead of dropping the other's change. Here the first save to reach its
// commit holds there until the other waits for the lock.
TEST_F(ProjectStorageTest, UnlockedSavesAtOnceNeverBothPass)
{
    if (!testsupport::isNoLocksChild()) {
        testsupport::rerunWithoutLocks("ProjectStorageTest.UnlockedSavesAtOnceNeverBothPass");
        return;
    }
    const QString folder = path("Shared.brisane");
    ASSERT_EQ(saved(projectOfPages(1), folder).outcome, Outcome::Saved);
    // Each copy opened the project.
    ProjectStorage::Opened opened[2]{ProjectStorage::open(folder), ProjectStorage::open(folder)};
    ASSERT_TRUE(opened[0].roots) << qPrintable(opened[0].error);
    std::atomic<int> atCommit{0};
    std::atomic<int> waiting{0};
    ProjectDocument::setBeforeCommit([&](const QString&) {
        if (atCommit.fetch_add(1) > 0) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waiting == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ProjectStorage::Wait wait;
    wait.began = [&] { ++waiting; };
    ProjectStorage::Saved results[2];
    std::thread copies[2];
    for (int copy = 0; copy < 2; ++copy) {
        copies[copy] = std::thread([&, copy] {
            results[copy] = ProjectStorage::save(
                projectOfPages(2 + copy), folder, ProjectStorage::MissingFiles::Refuse,
                std::move(opened[copy].folder), ProjectStorage::Changed::Ask, wait);
        });
    }
    for (std::thread& copy : copies) {
        copy.join();
    }
    ProjectDocument::setBeforeCommit(nullptr);
    EXPECT_EQ(waiting, 1) << "the later save waited for the lock";
    const int first = results[0].outcome == Outcome::Saved ? 0 : 1;
    EXPECT_EQ(results[first].outcome, Outcome::Saved) << qPrintable(results[first].error);
    EXPECT_EQ(results[1 - first].outcome, Outcome::ChangedOnDisk)
        << qPrintable(results[1 - first].error);
    const ProjectStorage::Opened now = ProjectStorage::open(folder);
    ASSERT_TRUE(now.roots) << qPrintable(now.error);
    EXPECT_EQ(now.roots->disc->pageArray().size(), 2 + first);
    EXPECT_EQ(now.folder.digest(), results[first].folder.digest());
}

// A save into a folder that is not there yet writes a new folder beside it
// and renames it into place: until then nothing is at the folder's name,
// and the new folder a killed save of it left (its save no longer holds its
// mark) goes at the next save of it; a folder the user made under such a
// name (no mark) stays.
TEST_F(ProjectStorageTest, ASaveAsWritesBesideTheFolderAndRenamesItIn)
{
    const QString folder = path("New.brisane");
    const QString killed = path(".New.brisane.saving-k1l2d3");
    ASSERT_TRUE(QDir().mkpath(killed + "/dvd-file"));
    ASSERT_TRUE(writeFile(killed + "/" + EarlierLeftovers::OwnerFileName, "1\n"));
    ASSERT_TRUE(writeFile(killed + "/project.data", "cut"));
    const QString users = path(".New.brisane.saving-mine00");
    ASSERT_TRUE(QDir().mkpath(users));
    bool emptyAtCommit = false;
    ProjectDocument::setBeforeCommit(
        [&](const QString&) { emptyAtCommit = !QFileInfo::exists(folder); });
    const ProjectStorage::Saved save = saved(newProject(), folder);
    ProjectDocument::setBeforeCommit(nullptr);
    ASSERT_EQ(save.outcome, Outcome::Saved) << qPrintable(save.error);
    EXPECT_TRUE(emptyAtCommit);
    EXPECT_TRUE(QFileInfo(folder + "/project.data").isFile());
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo(users).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList({".New*"}, QDir::AllEntries | QDir::Hidden),
              QStringList{".New.brisane.saving-mine00"});
}

// A save that fails after a new copy took its name leaves alone the file
// another program renamed to that name meanwhile.
TEST_F(ProjectStorageTest, AFailedSaveLeavesAFileRenamedOverItsNewCopy)
{
    const QString folder = path("Taken.brisane");
    const ProjectRoots roots = newProject();
    ASSERT_EQ(saved(roots, folder).outcome, Outcome::Saved);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path("other.png")));
    const auto other =
        CustomButtonImageResource::createCustomButtonResourceWithPath(path("other.png"));
    roots.disc->setCustomButtonImageResourceArray(
        {roots.disc->customButtonImageResourceArray().value(0), other});
    const QString taken = folder + "/dvd-file/" + other->fileSource()->savedFileName();

    ProjectDocument::setArchiveWriter([&](const QString&, const QByteArray&) {
        EXPECT_TRUE(QFileInfo(taken).isFile()) << "the new copy is in place";
        EXPECT_TRUE(writeFile(path("foreign.tmp"), "another program's file\n"));
        EXPECT_EQ(::rename(QFile::encodeName(path("foreign.tmp")).constData(),
                           QFile::encodeName(taken).constData()),
                  0);
        return false;
    });
    const ProjectStorage::Saved failed = saved(roots, folder);
    ProjectDocument::setArchiveWriter(nullptr);
    EXPECT_EQ(failed.outcome, Outcome::Failed);
    EXPECT_EQ(readAll(taken), "another program's file\n");
}
