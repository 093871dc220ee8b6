// What each tool receives: the exact arguments, working folder, environment,
// standard input and output, seen by fake tools that record them. Also the
// progress figures and what the steps leave in the work folder.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <optional>
#include <thread>

#include "DVDLibraryTestFakes.h"
#include "TestSupport.h"
#include "ToolTestSupport.h"
#include "corvane/DVDFSMake.h"
#include "corvane/DVDImageMake.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDMenuMake.h"
#include "corvane/DVDToolTask.h"

using namespace tooltest;

namespace {

// Fields are built in declaration order, so dir exists before tools takes its path. Each test gets
// a fresh work folder and tool folder, and a disc with one title, one menu page and format 1,
// which the first test shows to be PAL.
class ToolRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        work = dir.path() + "/work";
        ASSERT_TRUE(QDir().mkpath(work));
        // The element's target is the element itself, so jump() returns it and isStaticItem() is
        // false. Because target is a weak_ptr, this does not keep the element alive by itself.
        auto title = disctest::title({disctest::chapter(1.0)});
        auto first = element({100, 50, 200, 100});
        first->target = first;
        menu = page({first});
        disc->setFormat(1);
        disc->setMenus({menu});
        disc->setTitles({title});
    }

    // The "env" record holds one variable per line, exactly as the tool was started with it.
    QStringList environmentOf(const QString& tool) const { return tools.lines(tool, "env"); }

    QTemporaryDir dir = testsupport::makeTempDir();
    FakeTools tools{dir.path()};
    QString work;
    std::shared_ptr<ToolPage> menu;
    std::shared_ptr<DVDLibrary> disc = std::make_shared<DVDLibrary>();
};

// Format 1 gives PAL, and both 0 and 2 give NTSC. The task is only built, never launched, so its
// outcome stays NotRun.
TEST_F(ToolRun, libraryTaskHasOnlyTheVideoFormat)
{
    for (const auto& [format, expected] :
         {std::pair{1, "PAL"}, std::pair{0, "NTSC"}, std::pair{2, "NTSC"}}) {
        disc->setFormat(format);
        const auto task = disc->taskCurrentArguments("spumux", work, {"a", "b c"});
        EXPECT_EQ(task->launchPath(), tools.folder() + "/spumux");
        EXPECT_EQ(task->arguments(), (QStringList{"a", "b c"}));
        EXPECT_EQ(task->currentDirectoryPath(), work);
        ASSERT_TRUE(task->environment().has_value());
        EXPECT_EQ(task->environment()->toStringList(),
                  QStringList{QString("VIDEO_FORMAT=") + expected});
        EXPECT_EQ(task->outcome(), DVDToolTask::Outcome::NotRun);
    }
    // An image task carries no environment of its own, which is why mkisofs inherits the parent's,
    // as checked below.
    EXPECT_FALSE(DVDImageMake::taskCurrentArguments("mkisofs", work, {})->environment());
}

TEST_F(ToolRun, dvdauthorGetsTheDescriptionAndOnlyTheVideoFormat)
{
    tools.install("dvdauthor", Behaviour::Succeed);
    ASSERT_TRUE(writeFile(work + "/title0.dvd", "stream"));
    ASSERT_TRUE(writeFile(work + "/menu0.dvd", "stream"));
    DVDFSMake make;
    make.dvd(disc, work);
    ASSERT_TRUE(make.start());

    // The description is passed as a relative name, so dvdauthor must run with the work folder as
    // its working folder.
    EXPECT_EQ(tools.lines("dvdauthor", "args"),
              (QStringList{"-x", "author.xml", "-o", "dvd.dvdmedia"}));
    EXPECT_EQ(tools.lines("dvdauthor", "cwd"), QStringList{QDir(work).canonicalPath()});
    EXPECT_EQ(environmentOf("dvdauthor"), QStringList{"VIDEO_FORMAT=PAL"});
    EXPECT_TRUE(tools.bytes("dvdauthor", "stdin").isEmpty());
    // The script copied author.xml while it ran. Afterwards the step has removed it from the work
    // folder, and task() is null once start returns.
    EXPECT_EQ(QString::fromUtf8(tools.bytes("dvdauthor", "author.xml")), disc->authorContent());
    EXPECT_FALSE(QFile::exists(work + "/author.xml"));
    EXPECT_TRUE(QFile::exists(work + "/dvd.dvdmedia/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(make.output(), work + "/dvd.dvdmedia/VIDEO_TS");
    EXPECT_EQ(make.task(), nullptr);
}

TEST_F(ToolRun, mkisofsInheritsTheEnvironment)
{
    tools.install("mkisofs", Behaviour::Succeed);
    // A marker variable set in this process must reach the tool to show the whole environment is
    // passed on.
    qputenv("CORVANE_TOOL_RUN_MARK", "inherited");
    const struct {
        QString inputPath;
        QString expectedInput;
    } cases[] = {
        {QString(), work + "/dvd.dvdmedia"},
        {"", work + "/dvd.dvdmedia"},
        {dir.path() + "/Other Disc", dir.path() + "/Other Disc"},
    };
    // A null and an empty input path both fall back to work/dvd.dvdmedia. A path containing a
    // space reaches the tool as one argument.
    for (const auto& c : cases) {
        // The input's VIDEO_TS.IFO is written first so the step has a disc folder to image.
        ASSERT_TRUE(writeFile(c.expectedInput + "/VIDEO_TS/VIDEO_TS.IFO", "ifo"));
        DVDImageMake make;
        make.setInputPath(c.inputPath);
        make.volume("My DVD", work);
        ASSERT_TRUE(make.start());
        EXPECT_EQ(tools.lines("mkisofs", "args"),
                  (QStringList{"-dvd-video", "-V", "My DVD", "-o", "dvd.iso", c.expectedInput}));
        EXPECT_EQ(tools.lines("mkisofs", "cwd"), QStringList{QDir(work).canonicalPath()});
        EXPECT_TRUE(environmentOf("mkisofs").contains("CORVANE_TOOL_RUN_MARK=inherited"));
        EXPECT_TRUE(environmentOf("mkisofs").contains("PATH=" + qEnvironmentVariable("PATH")));
        // 100 is install's default output size.
        EXPECT_EQ(QFile(work + "/dvd.iso").size(), 100);
    }
    // Unset so later tests do not inherit the marker.
    qunsetenv("CORVANE_TOOL_RUN_MARK");
}

// What the labels can show of a name: all of it when they hold every
// character, else what is left readable, or nothing.
TEST(DVDImageMake, TheLabelKeepsWhatItCanShowOfTheName)
{
    const struct {
        QString name;
        QString label;
    } cases[] = {
        {"Fête  d'été", "Fête  d'été"},  // held whole: left as typed
        {"映画 2026", "映画 2026"},      // 16-bit characters fit
        {"Fête 🎂 2026", "Fête 2026"},    // an emoji beyond 16 bits goes
        {"❤️ Love", "❤ Love"},       // its variation selector shows nothing
        {"🎬🎉🎂", ""},                     // nothing is left
        {"🏳️‍🌈", ""},          // nor of a joined emoji
    };
    for (const auto& c : cases) {
        // Streaming the name identifies which case failed.
        EXPECT_EQ(DVDImageMake::volumeLabel(c.name), c.label) << qPrintable(c.name);
    }
}

TEST_F(ToolRun, spumuxReadsTheMenuStreamAndWritesTheOutput)
{
    // 1500 is the size of what the script writes to standard output on success.
    tools.install("spumux", Behaviour::Succeed, 1500);
    disc->setFormat(0);
    const QString input = work + "/menu-temp-0.dvd";
    const QString output = work + "/menu0.dvd";
    ASSERT_TRUE(writeFile(input, QByteArray(500, 'm')));
    ASSERT_TRUE(writeFile(output, "stale"));

    DVDMenuMake make;
    // Progress reads 0 before the step is prepared.
    EXPECT_EQ(make.progress(), 0.0);
    make.makeMenu(menu, disc, output, input, work);
    ASSERT_TRUE(make.start());

    const QStringList args = tools.lines("spumux", "args");
    ASSERT_EQ(args.size(), 1);
    // The description file name carries a number and six digits, so it is matched by pattern
    // rather than compared exactly.
    EXPECT_TRUE(
        QRegularExpression("^" + QRegularExpression::escape(work) + "/menu\\d+\\.\\d{6}\\.xml$")
            .match(args.first())
            .hasMatch())
        << qPrintable(args.first());
    EXPECT_EQ(tools.lines("spumux", "cwd"), QStringList{QDir(work).canonicalPath()});
    EXPECT_EQ(environmentOf("spumux"), QStringList{"VIDEO_FORMAT=NTSC"});
    // The 500-byte menu stream arrives on standard input, not as an argument.
    EXPECT_EQ(tools.bytes("spumux", "stdin"), QByteArray(500, 'm'));
    EXPECT_EQ(QString::fromUtf8(tools.bytes("spumux", "control.xml")),
              DVDMenuMake::xmlConfigForMenu(menu, *disc));
    // The stale 5-byte file is replaced by the tool's 1500 zero bytes.
    EXPECT_EQ(readFile(output), QByteArray(1500, '\0'));
    // The input is 500 bytes but counts as 1000, so progress is 1500 / 1000 = 1.5 and may exceed
    // 1.
    EXPECT_DOUBLE_EQ(make.progress(), 1500.0 / 1000.0);  // the input counts at least 1000 bytes

    // The three pictures were there for spumux, and are gone afterwards with
    // the description.
    for (const QString name : {"menu_highlight", "menu_select", "menu_image"}) {
        QImage picture;
        EXPECT_TRUE(picture.loadFromData(tools.bytes("spumux", name + ".png"), "png"));
        EXPECT_EQ(picture.size(), QSize(720, 480)) << qPrintable(name);
        EXPECT_FALSE(QFile::exists(work + "/" + name + ".png"));
    }
    EXPECT_FALSE(QFile::exists(args.first()));
    // Only the two streams are left in the work folder, so the description and the pictures are
    // removed after the run.
    EXPECT_EQ(QDir(work).entryList(QDir::Files), (QStringList{"menu-temp-0.dvd", "menu0.dvd"}));
}

TEST_F(ToolRun, progressComparesFileSizes)
{
    // dvdauthor: VIDEO_TS bytes over the work folder's own files (what lies
    // in sub-folders counts for nothing), then its second pass as its
    // progress lines tell it (the fake one says a quarter).
    tools.install("dvdauthor", Behaviour::Succeed, 300);
    ASSERT_TRUE(writeFile(work + "/title0.dvd", QByteArray(400, 't')));
    ASSERT_TRUE(writeFile(work + "/menu0.dvd", QByteArray(200, 'm')));
    ASSERT_TRUE(QDir().mkpath(work + "/sub"));
    ASSERT_TRUE(writeFile(work + "/sub/big", QByteArray(5000, 'x')));
    DVDFSMake author;
    EXPECT_EQ(author.progress(), 0.0);
    author.dvd(disc, work);
    ASSERT_TRUE(author.start());
    // totalSize is 400 + 200 = 600 bytes. The 5000 bytes in sub are not counted.
    EXPECT_EQ(author.totalSize(), 600);
    // The 300-byte VOB gives 0.5 of the first pass, weighted by 1 - FixingShare, plus the script's
    // quarter of the second pass, weighted by FixingShare.
    EXPECT_DOUBLE_EQ(author.progress(), 300.0 / 600.0 * (1.0 - DVDFSMake::FixingShare) +
                                            0.25 * DVDFSMake::FixingShare);

    // mkisofs: the image over the input's VIDEO_TS files, free to pass 1.
    tools.install("mkisofs", Behaviour::Succeed, 3000);
    DVDImageMake image;
    EXPECT_EQ(image.progress(), 0.0);
    image.volume("DISC", work);
    ASSERT_TRUE(image.start());
    // The input is the VIDEO_TS folder that dvdauthor just made: a 0-byte IFO plus the 300-byte
    // VOB.
    EXPECT_EQ(image.totalSize(), 300);
    // The image is 3000 bytes over 300 bytes of input, so progress is 10.
    EXPECT_DOUBLE_EQ(image.progress(), 10.0);
}

TEST(DVDFSMake, TheSecondPassIsReadFromDvdauthorsLines)
{
    struct Row {
        const char* line;
        std::optional<double> share;
    };
    const Row rows[] = {
        {"STAT: fixing VOBU at 7MB (17/34, 47%)", 0.5},
        {"STAT: fixing VOBU at 4402MB (20391/20391, 100%)", 1.0},
        {"STAT: fixed 34 VOBUs                         ", 1.0},
        {"STAT: VOBU 32 at 16MB, 1 PGCs", std::nullopt},
        {"STAT: fixing VOBU at 7MB (17/0, 47%)", std::nullopt},
        {"WARN: unknown mpeg2 aspect ratio 1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DVDFSMake::fixedShareOfLine(row.line), row.share) << row.line;
    }
}

TEST(DVDToolTask, AWatcherHearsEachLineOfStandardError)
{
    // Progress lines end in a carriage return; the last line may have no end.
    DVDToolTask task;
    task.setLaunchPath("/bin/sh");
    // Standard error holds "one" ended by a carriage return, "two" and an empty line ended by
    // newlines, and an unterminated "three". "out" goes to standard output.
    task.setArguments({"-c", "printf 'one\\rtwo\\n\\nthree' >&2; echo out"});
    QList<QByteArray> lines;
    task.setStandardErrorWatcher([&lines](const QByteArray& line) { lines << line; });
    EXPECT_EQ(task.launchAndWait(), DVDToolTask::Outcome::Succeeded);
    // The empty line is dropped, the unterminated last line is still delivered, and standard
    // output never reaches the watcher.
    EXPECT_EQ(lines, (QList<QByteArray>{"one", "two", "three"}));
}

TEST_F(ToolRun, fileSizesOfFoldersAndFiles)
{
    ASSERT_TRUE(writeFile(work + "/a", QByteArray(7, 'a')));
    ASSERT_TRUE(writeFile(work + "/.hidden", QByteArray(3, 'h')));
    ASSERT_TRUE(QDir().mkpath(work + "/sub"));
    ASSERT_TRUE(writeFile(work + "/sub/b", QByteArray(50, 'b')));
    // A folder counts only its own files, hidden ones included: 7 + 3 = 10. The 50 bytes in sub
    // are not counted.
    EXPECT_EQ(DVDToolStep::fileSizeForItem(work), 10);
    // A null path and a missing path both count 0, and fileSizeForFile of a folder counts 0.
    EXPECT_EQ(DVDToolStep::fileSizeForItem(QString()), 0);
    EXPECT_EQ(DVDToolStep::fileSizeForItem(work + "/none"), 0);
    EXPECT_EQ(DVDToolStep::fileSizeForFile(work + "/a"), 7);
    EXPECT_EQ(DVDToolStep::fileSizeForFile(work + "/none"), 0);
    EXPECT_EQ(DVDToolStep::fileSizeForFile(work), 0);
}

TEST_F(ToolRun, aStepRunsOnceAndNotAfterCancel)
{
    tools.install("mkisofs", Behaviour::Succeed);
    DVDImageMake unprepared;
    // start fails when volume was never called.
    EXPECT_FALSE(unprepared.start());

    DVDImageMake cancelled;
    cancelled.volume("DISC", work);
    cancelled.cancel();
    // Cancelling before start makes start fail without launching the tool.
    EXPECT_FALSE(cancelled.start());
    EXPECT_FALSE(tools.ran("mkisofs"));

    ASSERT_TRUE(writeFile(work + "/dvd.dvdmedia/VIDEO_TS/VIDEO_TS.IFO", "ifo"));
    DVDImageMake once;
    once.volume("DISC", work);
    EXPECT_TRUE(once.start());
    // A step that has already run once will not start again.
    EXPECT_FALSE(once.start());
}

TEST_F(ToolRun, theRunningTaskIsVisibleFromAnotherThread)
{
    // Hang writes partial output, then sleeps for 30 s, so the tool is still running while the
    // test looks at it.
    tools.install("dvdauthor", Behaviour::Hang);
    ASSERT_TRUE(writeFile(work + "/title0.dvd", "stream"));
    ASSERT_TRUE(writeFile(work + "/menu0.dvd", "stream"));
    DVDFSMake make;
    make.dvd(disc, work);
    // result starts true so that a false after join can only come from start.
    bool result = true;
    std::thread runner([&] { result = make.start(); });
    ASSERT_TRUE(tools.waitUntilStarted("dvdauthor"));
    // Holding this shared pointer keeps the task readable after the step drops it.
    const auto task = make.task();
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->isRunning());
    make.cancel();
    runner.join();
    EXPECT_FALSE(result);
    // After cancel, the task ends as Terminated and the step's task() goes back to null.
    EXPECT_EQ(task->outcome(), DVDToolTask::Outcome::Terminated);
    EXPECT_EQ(make.task(), nullptr);
}

}  // namespace

// A tool started by a program that is then killed, without a chance to stop
// it, ends with the program rather than waiting on for ever (as dvdauthor
// would on a pipe no one fills). The program here is this test run again in
// a child process, killed once its tool has started.
TEST(DVDToolTask, AToolEndsWithTheProgramThatStartedIt)
{
    // The variable is set only when the parent launches this test as a child, so its presence
    // selects the child role.
    const QByteArray pidFile = qgetenv("BRISANE_TOOL_PID_FILE");
    if (!pidFile.isEmpty()) {
        // The child: a tool that tells its process id and waits.
        DVDToolTask task;
        task.setLaunchPath("/bin/sh");
        // With sh -c, the argument after the script becomes $0. Writing to a .tmp file and then
        // renaming it means the parent never reads a half-written id. exec keeps that id for
        // sleep.
        task.setArguments({"-c", "echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec sleep 60",
                           QString::fromLocal8Bit(pidFile)});
        task.launchAndWait();
        return;
    }
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString toolPid = dir.filePath("tool.pid");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("BRISANE_TOOL_PID_FILE", toolPid);
    child.setProcessEnvironment(environment);
    child.setProgram(QCoreApplication::applicationFilePath());
    // The filter makes the child run only this test.
    child.setArguments({"--gtest_filter=DVDToolTask.AToolEndsWithTheProgramThatStartedIt"});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    ASSERT_TRUE(child.waitForStarted(10000));
    QElapsedTimer timer;
    timer.start();
    // Waits up to 30 s for the child's tool to report its id.
    while (!QFileInfo::exists(toolPid) && timer.elapsed() < 30000) {
        QThread::msleep(10);
    }
    QFile file(toolPid);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the tool never started";
    const pid_t tool = static_cast<pid_t>(file.readAll().trimmed().toLongLong());
    ASSERT_GT(tool, 0);
    // Signal 0 only checks that the process exists.
    ASSERT_EQ(::kill(tool, 0), 0) << "the tool is not running";
    // QProcess::kill sends SIGKILL, so the child cannot stop its tool itself.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    timer.restart();
    // Gone, or a zombie waiting for the init process to reap it.
    const auto running = [&] {
        QFile status(QStringLiteral("/proc/%1/stat").arg(tool));
        if (!status.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QList<QByteArray> fields = status.readAll().split(' ');
        return fields.size() > 2 && fields[2] != "Z";
    };
    // Gives the tool up to 5 s to end.
    while (running() && timer.elapsed() < 5000) {
        QThread::msleep(10);
    }
    EXPECT_FALSE(running()) << "the tool outlived the program that started it";
    // Kills a surviving tool so it does not outlast the test run.
    if (running()) {
        ::kill(tool, SIGKILL);
    }
}
