// How each production step fails: a tool that is missing, crashes, ends with
// a non-zero status, is cancelled mid-run, or (spumux) writes nothing. Every
// failure is a false start and leaves no output that could pass for a result.
// A step also refuses, before its tool starts, inputs the tool cannot use.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <thread>

#include "DVDLibraryTestFakes.h"
#include "TestSupport.h"
#include "ToolTestSupport.h"
#include "corvane/DVDFSMake.h"
#include "corvane/DVDImageMake.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDMenuMake.h"
#include "corvane/DVDToolLocator.h"

using namespace tooltest;

namespace {

// Missing installs no fake tool; each other mode maps to a fake behaviour in run().
enum class Mode { Missing, Crash, Fail, Cancel, Silent };

struct Case {
    QString tool;
    Mode mode;
};

std::string caseName(const Case& c)
{
    // Indexed by the enum's value, so this array must keep the same order as Mode.
    static const char* modes[] = {"Missing", "Crash", "Fail", "Cancel", "Silent"};
    return c.tool.toStdString() + modes[int(c.mode)];
}

// Lets googletest print a Case by its readable name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << caseName(c);
}

class ToolFailure : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        work = dir.path() + "/work";
        ASSERT_TRUE(QDir().mkpath(work));
        // The first element is made its own target.
        auto first = element({100, 50, 200, 100});
        first->target = first;
        menu = page({first});
        disc->setFormat(1);
        disc->setMenus({menu});
        disc->setTitles({disctest::title({disctest::chapter(1.0)})});
        // Inputs of 2000 bytes that every case must leave in place; the final check compares the
        // work folder against them.
        ASSERT_TRUE(writeFile(work + "/menu-temp-0.dvd", QByteArray(2000, 'm')));
        ASSERT_TRUE(writeFile(work + "/title0.dvd", QByteArray(2000, 't')));
        // What mkisofs images: a DVD folder beside the work folder.
        input = dir.path() + "/input.dvdmedia";
        // mkisofs is given this folder beside work, so its output check on work is not mixed up
        // with its input.
        ASSERT_TRUE(writeFile(input + "/VIDEO_TS/VIDEO_TS.IFO", QByteArray(2048, 'i')));
    }

    // The step for the tool under test, prepared.
    std::unique_ptr<DVDToolStep> makeStep(const QString& tool)
    {
        // The dvdauthor step also needs the finished menu stream, which is why menu0.dvd is
        // expected to remain for this tool.
        if (tool == "dvdauthor") {
            // The menu's finished stream, which the description names.
            EXPECT_TRUE(writeFile(work + "/menu0.dvd", QByteArray(2000, 'm')));
            auto step = std::make_unique<DVDFSMake>();
            step->dvd(disc, work);
            return step;
        }
        if (tool == "mkisofs") {
            auto step = std::make_unique<DVDImageMake>();
            step->setInputPath(input);
            step->volume("DISC", work);
            return step;
        }
        // Any other tool name, spumux here, gets the menu step.
        auto step = std::make_unique<DVDMenuMake>();
        step->makeMenu(menu, disc, work + "/menu0.dvd", work + "/menu-temp-0.dvd", work);
        return step;
    }

    // Runs the step; for Cancel, cancels it once the tool is running.
    bool run(const Case& c)
    {
        // Missing has no entry, and at() would throw for it, hence the guard below.
        const std::map<Mode, Behaviour> behaviours = {{Mode::Crash, Behaviour::Crash},
                                                      {Mode::Fail, Behaviour::Fail},
                                                      {Mode::Cancel, Behaviour::Hang},
                                                      {Mode::Silent, Behaviour::Silent}};
        if (c.mode != Mode::Missing) {
            tools.install(c.tool, behaviours.at(c.mode));
        }
        auto step = makeStep(c.tool);
        // Modes other than Cancel run start() on this thread and return its result directly.
        if (c.mode != Mode::Cancel) {
            return step->start();
        }
        bool result = true;
        QElapsedTimer timer;
        timer.start();
        // start() blocks while the tool hangs, so it runs on a thread; result is captured by
        // reference and read only after join().
        std::thread runner([&] { result = step->start(); });
        // Cancels only once the fake tool is known to be running, so the cancel hits a live
        // process rather than a step that has not launched yet.
        EXPECT_TRUE(tools.waitUntilStarted(c.tool));
        step->cancel();
        runner.join();
        // Ten seconds is the limit for cancel to stop the hanging tool; a cancel that waited for
        // it would exceed this.
        EXPECT_LT(timer.elapsed(), 10000);  // the sleeping tool was stopped
        return result;
    }

    QTemporaryDir dir = testsupport::makeTempDir();
    FakeTools tools{dir.path()};
    QString work;
    QString input;
    std::shared_ptr<ToolPage> menu;
    std::shared_ptr<DVDLibrary> disc = std::make_shared<DVDLibrary>();
};

TEST_P(ToolFailure, failsAndLeavesNoOutput)
{
    const Case c = GetParam();
    EXPECT_FALSE(run(c));
    // The tool ran in every mode except Missing, where nothing was installed.
    EXPECT_EQ(tools.ran(c.tool), c.mode != Mode::Missing);

    // The inputs stay; outputs and temporary files are gone. The names are
    // compared in code point order: the folder's own order follows the
    // locale's collation, which places "menu0" and "menu-temp-0" either way.
    QStringList expected{"menu-temp-0.dvd", "title0.dvd"};
    if (c.tool == "dvdauthor") {
        expected << "menu0.dvd";
    }
    QStringList left = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// Silent is listed only for spumux, the tool whose failure mode is writing nothing; the name
// generator gives names such as "spumuxSilent".
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolFailure,
    ::testing::Values(Case{"dvdauthor", Mode::Missing}, Case{"dvdauthor", Mode::Crash},
                      Case{"dvdauthor", Mode::Fail}, Case{"dvdauthor", Mode::Cancel},
                      Case{"mkisofs", Mode::Missing}, Case{"mkisofs", Mode::Crash},
                      Case{"mkisofs", Mode::Fail}, Case{"mkisofs", Mode::Cancel},
                      Case{"spumux", Mode::Missing}, Case{"spumux", Mode::Crash},
                      Case{"spumux", Mode::Fail}, Case{"spumux", Mode::Cancel},
                      Case{"spumux", Mode::Silent}),
    [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param); });

TEST(ToolFailureSpumux, aMissingPictureStopsTheRunBeforeSpumux)
{
    // spumux itself would accept a description whose pictures are missing and
    // write a menu whose buttons do nothing; the pictures must exist first.
    QTemporaryDir dir = testsupport::makeTempDir();
    FakeTools tools(dir.path());
    tools.install("spumux", Behaviour::Succeed);
    const QString work = dir.path() + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(writeFile(work + "/menu-temp-0.dvd", "stream"));
    // A folder where a picture should go: that picture cannot be written.
    ASSERT_TRUE(QDir().mkpath(work + "/menu_select.png/blocked"));
    auto disc = std::make_shared<DVDLibrary>();
    auto menu = page({element({10, 10, 50, 50})});
    disc->setMenus({menu});

    DVDMenuMake make;
    make.makeMenu(menu, disc, work + "/menu0.dvd", work + "/menu-temp-0.dvd", work);
    EXPECT_FALSE(make.start());
    // The refusal comes before spumux is launched.
    EXPECT_FALSE(tools.ran("spumux"));
    EXPECT_FALSE(QFile::exists(work + "/menu0.dvd"));
    // No partly written highlight picture is left behind either.
    EXPECT_FALSE(QFile::exists(work + "/menu_highlight.png"));
}

TEST(ToolFailureSpumux, aMissingInputStreamFails)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    FakeTools tools(dir.path());
    tools.install("spumux", Behaviour::Succeed);
    auto disc = std::make_shared<DVDLibrary>();
    auto menu = page({});
    DVDMenuMake make;
    // The input stream none.dvd does not exist, so the step fails even with a working spumux.
    make.makeMenu(menu, disc, dir.path() + "/menu0.dvd", dir.path() + "/none.dvd", dir.path());
    EXPECT_FALSE(make.start());
    EXPECT_FALSE(QFile::exists(dir.path() + "/menu0.dvd"));
}

TEST(ToolFailureDvdauthor, anUnwritableDescriptionStopsTheRun)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    FakeTools tools(dir.path());
    tools.install("dvdauthor", Behaviour::Succeed);
    // A folder named author.xml keeps the description file from being written.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/author.xml/blocked"));
    ASSERT_TRUE(writeFile(dir.path() + "/title0.dvd", QByteArray(2000, 't')));
    auto disc = std::make_shared<DVDLibrary>();
    // Without a menu only the title stream is needed, so the failure comes from the description
    // alone.
    disc->setNoMenu(true);
    disc->setTitles({disctest::title({disctest::chapter(1.0)})});
    DVDFSMake make;
    make.dvd(disc, dir.path());
    EXPECT_FALSE(make.start());
    EXPECT_FALSE(tools.ran("dvdauthor"));
}

// What a step is given that its tool cannot use: each step refuses it by
// itself, before the tool starts, and says which file and why.
struct InputCase {
    // Used as the SCOPED_TRACE label for a case.
    const char* name;
    // Spoils what the step is given, under `root`; answers the path the
    // refusal must name.
    std::function<QString(const QString& root)> spoil;
};

// Creates the parent folders first, which mkfifo does not do.
bool namedPipe(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// Creates the parent folders first, then a link whose reads never end.
bool linkToZero(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return QFile::link("/dev/zero", path);
}

TEST(ToolInputRefusal, dvdauthorRefusesADiscWithoutTitlesAndStreamsItCannotRead)
{
    // The first case has no spoil function, which the loop takes to mean a disc without titles.
    const QList<InputCase> cases{
        {"a disc without titles", nullptr},
        {"the title stream missing", [](const QString& w) { return w + "/title0.dvd"; }},
        {"a folder in place of the title stream",
         [](const QString& w) {
             QDir().mkpath(w + "/title0.dvd/x");
             return w + "/title0.dvd";
         }},
        {"a link to /dev/zero in place of the title stream",
         [](const QString& w) {
             EXPECT_TRUE(linkToZero(w + "/title0.dvd"));
             return w + "/title0.dvd";
         }},
        {"a link to /dev/zero in place of the menu stream",
         [](const QString& w) {
             // Writes the title stream so that the check reaches the menu stream, which is then
             // replaced by the link.
             EXPECT_TRUE(writeFile(w + "/title0.dvd", "stream"));
             // Replaces the menu stream written in the loop before the case runs.
             EXPECT_TRUE(QFile::remove(w + "/menu0.dvd") && linkToZero(w + "/menu0.dvd"));
             return w + "/menu0.dvd";
         }},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir = testsupport::makeTempDir();
        FakeTools tools(dir.path());
        tools.install("dvdauthor", Behaviour::Succeed);
        const QString work = dir.path() + "/work";
        ASSERT_TRUE(writeFile(work + "/menu0.dvd", "stream"));
        auto disc = std::make_shared<DVDLibrary>();
        auto first = element({100, 50, 200, 100});
        first->target = first;
        disc->setMenus({page({first})});
        // Without a spoil function the refusal must contain this text instead of a path.
        QString named = "no titles";
        // Titles are set only for spoil cases, so the first case keeps a titleless disc.
        if (c.spoil) {
            disc->setTitles({disctest::title({disctest::chapter(1.0)})});
            named = c.spoil(work);
        }
        DVDFSMake make;
        make.dvd(disc, work);
        EXPECT_FALSE(make.start());
        // The refusal must name the offending path, and is printed when the check fails.
        EXPECT_TRUE(make.refusal().contains(named)) << qPrintable(make.refusal());
        EXPECT_FALSE(tools.ran("dvdauthor"));
        // Nothing is written when the step refuses: neither the description nor the DVD folder.
        EXPECT_FALSE(QFileInfo::exists(work + "/author.xml"));
        EXPECT_FALSE(QFileInfo::exists(work + "/dvd.dvdmedia"));
    }

    // A title fed through a named pipe as dvdauthor reads it is what
    // production streams: it is taken.
    QTemporaryDir dir = testsupport::makeTempDir();
    FakeTools tools(dir.path());
    tools.install("dvdauthor", Behaviour::Succeed);
    // A pipe is accepted as a title stream, unlike a link to /dev/zero or a folder.
    ASSERT_TRUE(namedPipe(dir.path() + "/title0.dvd"));
    auto disc = std::make_shared<DVDLibrary>();
    disc->setNoMenu(true);
    disc->setTitles({disctest::title({disctest::chapter(1.0)})});
    DVDFSMake make;
    make.dvd(disc, dir.path());
    EXPECT_TRUE(make.start()) << qPrintable(make.refusal());
    // A successful start leaves the refusal empty.
    EXPECT_EQ(make.refusal(), "");
}

TEST(ToolInputRefusal, mkisofsRefusesWhatIsNoDVDFolderAnImageInsideItAndALongName)
{
    // Captured by reference in the lambdas below; they run only inside the loop, while this helper
    // is still alive.
    const auto videoTs = [](const QString& in) { return in + "/VIDEO_TS"; };
    const QList<InputCase> cases{
        {"no DVD folder",
         [](const QString& in) {
             QDir(in).removeRecursively();
             return in;
         }},
        {"a file in place of the DVD folder",
         [](const QString& in) {
             QDir(in).removeRecursively();
             EXPECT_TRUE(writeFile(in, "not a folder"));
             return in;
         }},
        {"a folder without VIDEO_TS.IFO",
         [&](const QString& in) {
             EXPECT_TRUE(QFile::remove(videoTs(in) + "/VIDEO_TS.IFO"));
             return in;
         }},
        {"VIDEO_TS.IFO a named pipe",
         [&](const QString& in) {
             EXPECT_TRUE(QFile::remove(videoTs(in) + "/VIDEO_TS.IFO"));
             EXPECT_TRUE(namedPipe(videoTs(in) + "/VIDEO_TS.IFO"));
             return videoTs(in) + "/VIDEO_TS.IFO";
         }},
        {"a title VOB that is a named pipe",
         [&](const QString& in) {
             EXPECT_TRUE(namedPipe(videoTs(in) + "/VTS_01_1.VOB"));
             return videoTs(in) + "/VTS_01_1.VOB";
         }},
        {"a title VOB that is a link to /dev/zero",
         [&](const QString& in) {
             EXPECT_TRUE(linkToZero(videoTs(in) + "/VTS_01_1.VOB"));
             return videoTs(in) + "/VTS_01_1.VOB";
         }},
        {"a folder inside VIDEO_TS",
         [&](const QString& in) {
             EXPECT_TRUE(QDir().mkpath(videoTs(in) + "/VTS_01_1.VOB"));
             return videoTs(in) + "/VTS_01_1.VOB";
         }},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir = testsupport::makeTempDir();
        FakeTools tools(dir.path());
        tools.install("mkisofs", Behaviour::Succeed);
        // The space in the name checks that paths are passed whole and not split.
        const QString input = dir.path() + "/My Disc.dvdmedia";
        ASSERT_TRUE(writeFile(input + "/VIDEO_TS/VIDEO_TS.IFO", QByteArray(2048, 'i')));
        const QString work = dir.path() + "/work";
        ASSERT_TRUE(QDir().mkpath(work));
        // Spoils a valid input made just above and takes the path the refusal must name.
        const QString named = c.spoil(input);
        DVDImageMake make;
        make.setInputPath(input);
        make.volume("DISC", work);
        EXPECT_FALSE(make.start());
        EXPECT_TRUE(make.refusal().contains(named)) << qPrintable(make.refusal());
        EXPECT_FALSE(tools.ran("mkisofs"));
        EXPECT_FALSE(QFileInfo::exists(work + "/dvd.iso"));
    }

    // A volume name longer than mkisofs takes.
    {
        QTemporaryDir dir = testsupport::makeTempDir();
        FakeTools tools(dir.path());
        tools.install("mkisofs", Behaviour::Succeed);
        const QString input = dir.path() + "/My Disc.dvdmedia";
        ASSERT_TRUE(writeFile(input + "/VIDEO_TS/VIDEO_TS.IFO", QByteArray(2048, 'i')));
        // One byte over the limit the step enforces.
        const QString name(DVDImageMake::MaximumVolumeNameBytes + 1, 'V');
        DVDImageMake make;
        make.setInputPath(input);
        make.volume(name, dir.path());
        EXPECT_FALSE(make.start());
        EXPECT_TRUE(make.refusal().contains(name)) << qPrintable(make.refusal());
        EXPECT_FALSE(tools.ran("mkisofs"));
    }

    // A work folder inside the DVD folder, also reached through a link,
    // would put the image being written into what it images.
    QTemporaryDir dir = testsupport::makeTempDir();
    FakeTools tools(dir.path());
    tools.install("mkisofs", Behaviour::Succeed);
    const QString input = dir.path() + "/My Disc.dvdmedia";
    ASSERT_TRUE(writeFile(input + "/VIDEO_TS/VIDEO_TS.IFO", QByteArray(2048, 'i')));
    // The link leads into the DVD folder, so the second work path lies inside it only once links
    // are resolved.
    ASSERT_TRUE(QFile::link(input, dir.path() + "/link"));
    for (const QString& work : {input + "/.temp", dir.path() + "/link/AUDIO_TS/.temp"}) {
        SCOPED_TRACE(qPrintable(work));
        ASSERT_TRUE(QDir().mkpath(work));
        DVDImageMake make;
        make.setInputPath(input);
        make.volume("DISC", work);
        EXPECT_FALSE(make.start());
        // The refusal names the image path that would end up inside the imaged folder.
        EXPECT_TRUE(make.refusal().contains(work + "/dvd.iso")) << qPrintable(make.refusal());
        EXPECT_FALSE(tools.ran("mkisofs"));
        EXPECT_FALSE(QFileInfo::exists(work + "/dvd.iso"));
    }
}

}  // namespace

namespace {

// The same failures with the real tools, in the ways they really fail.
class ToolFailureReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty tool folder means the fakes are not used, so the real tools run.
        DVDToolLocator::setToolFolder(QString());
        ASSERT_TRUE(dir.isValid());
        work = dir.path();
        disc->setFormat(1);
    }

    QTemporaryDir dir = testsupport::makeTempDir();
    QString work;
    std::shared_ptr<DVDLibrary> disc = std::make_shared<DVDLibrary>();
};

TEST_F(ToolFailureReal, mkisofsWithoutVideoTsLeavesNoImage)
{
    // mkisofs fails on a folder without VIDEO_TS and leaves an empty image.
    ASSERT_TRUE(QDir().mkpath(work + "/dvd.dvdmedia"));
    DVDImageMake make;
    // No input path is set; the step images the dvd.dvdmedia folder made under work above.
    make.volume("DISC", work);
    EXPECT_FALSE(make.start());
    EXPECT_FALSE(QFile::exists(work + "/dvd.iso"));
}

TEST_F(ToolFailureReal, mkisofsWithATooLongVolumeNameLeavesNoImage)
{
    ASSERT_TRUE(writeFile(work + "/dvd.dvdmedia/VIDEO_TS/VIDEO_TS.IFO", QByteArray(2048, 0)));
    DVDImageMake make;
    // Forty characters, longer than mkisofs accepts as a volume name.
    make.volume(QString(40, 'V'), work);
    EXPECT_FALSE(make.start());
    EXPECT_FALSE(QFile::exists(work + "/dvd.iso"));
}

TEST_F(ToolFailureReal, spumuxOnAnEmptyStreamLeavesNoMenu)
{
    // spumux exits 0 on an empty input and writes nothing.
    ASSERT_TRUE(writeFile(work + "/menu-temp-0.dvd", QByteArray()));
    auto menu = page({});
    disc->setMenus({menu});
    DVDMenuMake make;
    make.makeMenu(menu, disc, work + "/menu0.dvd", work + "/menu-temp-0.dvd", work);
    EXPECT_FALSE(make.start());
    EXPECT_FALSE(QFile::exists(work + "/menu0.dvd"));
    // Only the input stream remains: no menu and no leftover pictures.
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList{"menu-temp-0.dvd"});
}

TEST_F(ToolFailureReal, dvdauthorOnAnEmptyStreamLeavesNoFolder)
{
    // dvdauthor fails (or, on some streams, crashes) on an empty title stream.
    ASSERT_TRUE(writeFile(work + "/title0.dvd", QByteArray()));
    disc->setNoMenu(true);
    disc->setTitles({disctest::title({disctest::chapter(1.0)})});
    DVDFSMake make;
    make.dvd(disc, work);
    EXPECT_FALSE(make.start());
    EXPECT_FALSE(QFile::exists(work + "/dvd.dvdmedia"));
    // No description file is left behind either.
    EXPECT_FALSE(QFile::exists(work + "/author.xml"));
}

}  // namespace
