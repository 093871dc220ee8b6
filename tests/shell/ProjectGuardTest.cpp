// Two copies of the program on one project: the project is marked open
// beside its folder while a copy has it open, another copy says so when it
// opens it (also from another process, until that one is killed), and a save
// asks before it replaces what another copy saved meanwhile. Whatever else
// is at the mark's name never holds an open and never turns the mark off: it
// is taken over, only its own entry replaced, or (a folder) left alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>

#include "PipeWatch.h"
#include "ProjectSaving.h"
#include "ShellLaunch.h"
#include "TestSupport.h"
#include "common/widgets/WidgetAlertService.h"
#include "model/DVDPage.h"
#include "model/DVDResource.h"
#include "model/DataResource.h"
#include "shell/AppDelegate.h"
#include "storage/ProjectDocument.h"
#include "storage/ProjectLock.h"

namespace {

const char* const HolderVariable = "BRISANE_TEST_PROJECT_HOLDER";

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process id written in a project's lock file; 0 when there is none.
qint64 lockHolder(const QString& folder)
{
    const QString path = ProjectLock::lockPathFor(folder);
    if (!QFileInfo::exists(path)) {
        return 0;
    }
    QLockFile lock(path);
    qint64 pid = 0;
    QString host;
    QString program;
    return lock.getLockInfo(&pid, &host, &program) ? pid : 0;
}

// A project of `pages` empty menu pages, as another copy's save writes it.
bool writeProject(const QString& folder, int pages)
{
    ProjectRoots roots{std::make_shared<DataResource>(), std::make_shared<DVDResource>()};
    QList<std::shared_ptr<DVDPage>> menus;
    for (int i = 0; i < pages; ++i) {
        menus << std::make_shared<DVDPage>();
    }
    roots.disc->setPageArray(menus);
    QString error;
    return testsupport::saveProject(roots, folder, &error);
}

class ProjectGuardTest : public ::testing::Test {
protected:
    AppDelegate* delegate() const { return shell.delegate.get(); }
    void waitIdle() const { QTRY_VERIFY_WITH_TIMEOUT(!delegate()->isBusy(), 60000); }
    // Opens `folder` as the desktop hands it over, and waits for the load.
    bool open(const QString& folder)
    {
        const bool started = delegate()->AppDelegate::applicationOpenFile(folder);
        return started && QTest::qWaitFor([this] { return !delegate()->isBusy(); }, 60000);
    }

    // Starts `other` as another copy that opens `folder` and holds it open,
    // by running `test` of this executable again (see holdProjectOpen).
    static void startHolder(QProcess& other, const QString& folder, const QString& test)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(HolderVariable, folder);
        other.setProcessEnvironment(environment);
        other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
        QByteArray output;
        while (!output.contains("@holding") && other.waitForReadyRead(60000)) {
            output += other.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("@holding")) << output.toStdString();
    }

    QTemporaryDir dir = testsupport::makeTempDir();
    testsupport::ShellLaunch shell;
};

// The other copy of the test: opens the project through the program's own
// road, tells that it holds it, and waits until the test lets it go.
void holdProjectOpen(testsupport::ShellLaunch& shell, const QString& folder)
{
    shell.delegate->AppDelegate::applicationOpenFile(folder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.delegate->isBusy(); }, 60000));
    std::printf("@holding %lld\n", static_cast<long long>(::getpid()));
    std::fflush(stdout);
    char line[16];
    (void)!std::fgets(line, sizeof line, stdin);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

TEST_F(ProjectGuardTest, AnotherRunningCopyIsNamedOnOpenUntilItIsKilled)
{
    if (qEnvironmentVariableIsSet(HolderVariable)) {
        holdProjectOpen(shell, qEnvironmentVariable(HolderVariable));
        return;
    }
    const QString folder = dir.filePath("Shared.brisane");
    ASSERT_TRUE(writeProject(folder, 1));

    QProcess other;
    startHolder(other, folder, "ProjectGuardTest.AnotherRunningCopyIsNamedOnOpenUntilItIsKilled");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(lockHolder(folder), other.processId());

    // Told, and opened all the same; the other copy keeps its mark.
    ASSERT_TRUE(open(folder));
    EXPECT_EQ(delegate()->existedProjectPath(), folder);
    ASSERT_EQ(shell.services.alerts->messages(),
              QStringList{"The project \"Shared\" is open in another copy of Brisane."});
    EXPECT_TRUE(shell.services.alerts->alerts[0].content.informativeText.contains(
        QString::number(other.processId())));
    EXPECT_EQ(lockHolder(folder), other.processId());

    // Killed, its mark counts for nothing: this copy takes it over.
    other.kill();
    ASSERT_TRUE(other.waitForFinished(30000));
    shell.services.alerts->alerts.clear();
    ASSERT_TRUE(open(folder));
    EXPECT_TRUE(shell.services.alerts->alerts.isEmpty());
    EXPECT_EQ(lockHolder(folder), QCoreApplication::applicationPid());

    // A save keeps the mark and carries it nowhere; New lets go of it.
    shell.controller()->setDocumentEdited(true);
    delegate()->saveProjectAction();
    waitIdle();
    EXPECT_TRUE(shell.services.alerts->alerts.isEmpty());
    EXPECT_EQ(lockHolder(folder), QCoreApplication::applicationPid());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"project.data"});
    delegate()->openNewProject();
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::lockPathFor(folder)));
}

TEST_F(ProjectGuardTest, OpenedAgainByTheSameCopyAndQuitLetsGo)
{
    const QString folder = dir.filePath("Mine.brisane");
    ASSERT_TRUE(writeProject(folder, 1));
    ASSERT_TRUE(open(folder));
    EXPECT_TRUE(shell.services.alerts->alerts.isEmpty());
    EXPECT_EQ(lockHolder(folder), QCoreApplication::applicationPid());
    // Opened again by the same copy: still its own.
    ASSERT_TRUE(open(folder));
    EXPECT_TRUE(shell.services.alerts->alerts.isEmpty());
    delegate()->applicationWillTerminate();
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::lockPathFor(folder)));
}

// Marks of earlier versions (QLockFile's) and of this one see each other.
TEST_F(ProjectGuardTest, MarksOfEarlierVersionsAndOfThisOneSeeEachOther)
{
    const QString folder = dir.filePath("Mixed.brisane");
    ASSERT_TRUE(writeProject(folder, 1));
    {
        QLockFile earlier(ProjectLock::lockPathFor(folder));
        earlier.setStaleLockTime(0);
        ASSERT_TRUE(earlier.tryLock(0));
        ASSERT_TRUE(open(folder));
        ASSERT_EQ(shell.services.alerts->messages(),
                  QStringList{"The project \"Mixed\" is open in another copy of Brisane."});
        EXPECT_TRUE(shell.services.alerts->alerts[0].content.informativeText.contains(
            QString::number(QCoreApplication::applicationPid())));
    }
    shell.services.alerts->alerts.clear();
    ASSERT_TRUE(open(folder));
    EXPECT_TRUE(shell.services.alerts->alerts.isEmpty());
    QLockFile earlier(ProjectLock::lockPathFor(folder));
    earlier.setStaleLockTime(0);
    EXPECT_FALSE(earlier.tryLock(0));
    EXPECT_EQ(earlier.error(), QLockFile::LockFailedError);
    EXPECT_EQ(lockHolder(folder), QCoreApplication::applicationPid());
}

// Whatever is at the mark's name that names no running copy, met by an open
// from the command line and from File > Open: neither waits on it nor reads
// more than a mark's few lines; it is replaced by this copy's mark (a link
// itself, never what it leads to), except a folder, which is left alone.
TEST_F(ProjectGuardTest, WhatIsAtTheMarkNeverHoldsAnOpenNorTurnsTheMarkOff)
{
    const QString usersFile = dir.filePath("notes.txt");
    const QByteArray usersWords = "the user's own words\n";
    {
        QFile file(usersFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(usersWords);
    }
    QByteArray noise(300, Qt::Uninitialized);
    QRandomGenerator seeded(81);
    for (char& byte : noise) {
        byte = static_cast<char>(seeded.bounded(256));
    }
    struct Case {
        const char* name;
        std::function<bool(const QByteArray& mark)> make;
        bool folder = false;
    };
    const std::vector<Case> cases{
        {"a named pipe", [](const QByteArray& mark) { return ::mkfifo(mark, 0644) == 0; }},
        {"a sparse file of 200 MB",
         [](const QByteArray& mark) {
             QFile file(QFile::decodeName(mark));
             return file.open(QIODevice::WriteOnly) && file.resize(qint64(200) << 20);
         }},
        {"an empty file",
         [](const QByteArray& mark) { return QFile(mark).open(QIODevice::WriteOnly); }},
        {"random bytes",
         [&noise](const QByteArray& mark) {
             QFile file(QFile::decodeName(mark));
             return file.open(QIODevice::WriteOnly) && file.write(noise) == noise.size();
         }},
        {"a dangling link",
         [this](const QByteArray& mark) {
             return ::symlink(encoded(dir.filePath("gone")), mark) == 0;
         }},
        {"a link to a file of the user's",
         [&usersFile](const QByteArray& mark) { return ::symlink(encoded(usersFile), mark) == 0; }},
        {"a folder",
         [](const QByteArray& mark) {
             return ::mkdir(mark, 0755) == 0 &&
                    QFile(QFile::decodeName(mark) + "/kept").open(QIODevice::WriteOnly);
         },
         true},
    };
    AppDelegate::setProjectChooser([](AppDelegate::ProjectPanel, QWidget*) { return QString(); });
    int number = 0;
    for (const Case& c : cases) {
        for (const bool fromPanel : {false, true}) {
            const std::string road = fromPanel ? "File > Open" : "the command line";
            SCOPED_TRACE(std::string(c.name) + ", " + road);
            const QString folder = dir.filePath(QString("P%1.brisane").arg(number++));
            ASSERT_TRUE(writeProject(folder, 1));
            const QString mark = ProjectLock::lockPathFor(folder);
            ASSERT_TRUE(c.make(encoded(mark)));
            shell.services.alerts->alerts.clear();
            {
                testsupport::PipeWatch watch(mark, road);
                if (fromPanel) {
                    AppDelegate::setProjectChooser(
                        [folder](AppDelegate::ProjectPanel, QWidget*) { return folder; });
                    delegate()->openExistProject();
                    waitIdle();
                } else {
                    ASSERT_TRUE(open(folder));
                }
            }
            EXPECT_EQ(delegate()->existedProjectPath(), folder);
            EXPECT_TRUE(shell.services.alerts->alerts.isEmpty())
                << shell.services.alerts->messages().join("|").toStdString();
            const QFileInfo now(mark);
            if (c.folder) {
                EXPECT_TRUE(now.isDir() && !now.isSymLink());
                EXPECT_TRUE(QFileInfo::exists(mark + "/kept"));
            } else {
                EXPECT_TRUE(now.isFile() && !now.isSymLink());
                EXPECT_LT(now.size(), 512);
                EXPECT_EQ(lockHolder(folder), QCoreApplication::applicationPid());
            }
            EXPECT_EQ(readAll(usersFile), usersWords);
            delegate()->openNewProject();
            EXPECT_EQ(QFileInfo::exists(mark), c.folder);
        }
    }
    AppDelegate::setProjectChooser(nullptr);
}

// A mark left empty (a power cut right after it was made) is taken over by
// the next copy that opens the project; a copy after that is told.
TEST_F(ProjectGuardTest, AnEmptyMarkIsTakenOverAndTheNextCopyTold)
{
    if (qEnvironmentVariableIsSet(HolderVariable)) {
        holdProjectOpen(shell, qEnvironmentVariable(HolderVariable));
        return;
    }
    const QString folder = dir.filePath("Cut.brisane");
    ASSERT_TRUE(writeProject(folder, 1));
    ASSERT_TRUE(QFile(ProjectLock::lockPathFor(folder)).open(QIODevice::WriteOnly));

    QProcess other;
    startHolder(other, folder, "ProjectGuardTest.AnEmptyMarkIsTakenOverAndTheNextCopyTold");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lockHolder(folder), other.processId());
    ASSERT_TRUE(open(folder));
    ASSERT_EQ(shell.services.alerts->messages(),
              QStringList{"The project \"Cut\" is open in another copy of Brisane."});
    EXPECT_TRUE(shell.services.alerts->alerts[0].content.informativeText.contains(
        QString::number(other.processId())));
    other.kill();
    ASSERT_TRUE(other.waitForFinished(30000));
}

// The save question as the user sees it: a message box on the main window.
class ProjectChangedOnDiskTest : public ProjectGuardTest {
protected:
    void SetUp() override
    {
        AlertService::install(std::make_shared<WidgetAlertService>());
        shell.window()->show();
        folder = dir.filePath("Shared.brisane");
        ASSERT_TRUE(writeProject(folder, 1));
        ASSERT_TRUE(open(folder));
    }

    // Saves; answers the question shown with the button of that title
    // ("" for none); the question's text, empty when none was asked.
    QString saveAnswering(const QString& answer)
    {
        shell.controller()->setDocumentEdited(true);
        delegate()->saveProjectAction();
        waitIdle();
        QPointer<QMessageBox> box;
        for (QMessageBox* shown : shell.window()->findChildren<QMessageBox*>()) {
            box = shown->isVisible() ? shown : box.data();
        }
        if (!box) {
            return {};
        }
        const QString text = box->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == answer) {
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
        }
        EXPECT_TRUE(QTest::qWaitFor([&box] { return !box || !box->isVisible(); }, 10000));
        // The answer's action runs queued, after the sheet.
        QCoreApplication::processEvents();
        waitIdle();
        return text;
    }

    qsizetype pagesOnDisk() const
    {
        QString error;
        const auto roots = ProjectDocument::readDocumentAtPath(folder, &error);
        return roots ? roots->disc->pageArray().size() : -1;
    }

    QString folder;
};

TEST_F(ProjectChangedOnDiskTest, ASaveAsksBeforeItReplacesWhatAnotherCopySaved)
{
    const QString question =
        "The project \"Shared\" was changed on disk since it was opened or saved here.";
    // Nobody else saved: no question.
    delegate()->dvd()->setPageArray({});
    EXPECT_EQ(saveAnswering(""), "");
    EXPECT_EQ(pagesOnDisk(), 0);

    // Another copy saves three pages; Cancel keeps them and the mark.
    ASSERT_TRUE(writeProject(folder, 3));
    const QByteArray theirs = readAll(folder + "/project.data");
    delegate()->setCloseWindowAfterSave(true);
    EXPECT_EQ(saveAnswering("Cancel"), question);
    EXPECT_EQ(readAll(folder + "/project.data"), theirs);
    EXPECT_TRUE(shell.controller()->isDocumentEdited());
    EXPECT_FALSE(delegate()->closeWindowAfterSave());
    EXPECT_TRUE(shell.window()->isVisible());

    // Asked again; Save Anyway replaces them, and the next save asks nothing.
    EXPECT_EQ(saveAnswering("Save Anyway"), question);
    EXPECT_EQ(pagesOnDisk(), 0);
    EXPECT_FALSE(shell.controller()->isDocumentEdited());
    EXPECT_EQ(saveAnswering(""), "");

    // A folder removed meanwhile holds nothing another copy saved: the
    // project is written anew without a question.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(saveAnswering(""), "");
    EXPECT_TRUE(QFileInfo(folder + "/project.data").isFile());
}

}  // namespace
