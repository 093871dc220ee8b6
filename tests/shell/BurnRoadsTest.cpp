// The folder, package and ISO roads started from the burn settings sheet
// with the real tools: fresh output names, read back with libdvdread, the
// reveals, the temporary DVD folder, the shown progress; cancels and
// failures leave nothing and reveal nothing.
#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>

#include "BurnSheetRoadTest.h"
#include "ChildTestRun.h"
#include "DiscReadBack.h"
#include "RecordingServices.h"
#include "RoadRun.h"
#include "ScriptedDiscBurner.h"
#include "StandInTool.h"
#include "common/DesktopRevealService.h"
#include "common/FileManagerExtention.h"
#include "media/SubtitleFileOpener.h"
#include "model/DVDFileSource.h"
#include "shell/BurnDVDCtrl.h"
#include "shell/BurnSettingWindow.h"
#include "shell/MainWindowController.h"
#include "shell/core/BurnSettingRules.h"

using namespace discproject;
using namespace discreadback;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

::testing::AssertionResult shownSoundly(const QList<double>& values)
{
    double last = 0.0;
    for (double v : values) {
        if (v < last || v > 0.99) {
            return ::testing::AssertionFailure() << "shown " << v << " after " << last;
        }
        last = v;
    }
    return ::testing::AssertionSuccess();
}

class BurnRoads : public BurnSheetRoadTest {
protected:
    void SetUp() override
    {
        BurnSheetRoadTest::SetUp();
        roadServices = installRoadProject(project, owner);
        out = folders.root() + "/out";
        ASSERT_TRUE(QDir().mkpath(out));
        giveRoom(sheet);
    }

    std::optional<ProductionResult> start(int kind, const QString& name)
    {
        sheet.awakeDVDBurnSettingWindow();
        sheet.setSelectedDir(out);
        sheet.setBurnType(kind);
        sheet.dvdNameField()->setText(name);
        return testsupport::startAndWait(sheet);
    }

    testsupport::InstalledServices installed;
    std::shared_ptr<RoadServices> roadServices;
    FirstDiscProject project;
    QString out;
    MainWindowController owner;
    BurnSettingWindow sheet{&owner, nullptr};
};

TEST_F(BurnRoads, EveryFileKindTwiceGivesFreshReadableOutputs)
{
    using namespace BurnSettingRules;
    const QList<std::pair<int, QStringList>> runs = {
        {BurnFolder, {"My Disc", "My Disc_1"}},
        {BurnPackage, {"My Disc.dvdmedia", "My Disc_1.dvdmedia"}},
        {BurnIso, {"My Disc.iso", "My Disc_1.iso"}},
    };
    for (int run = 0; run < 2; ++run) {
        for (const auto& [kind, names] : runs) {
            const auto result = start(kind, "");
            ASSERT_TRUE(result.has_value()) << kind;
            ASSERT_TRUE(result->isSucceeded()) << qPrintable(result->toString());
            const QString path = out + "/" + names[run];
            EXPECT_TRUE(readBack(path).opened) << qPrintable(path);
            ASSERT_FALSE(installed.reveal->revealed.isEmpty());
            EXPECT_EQ(installed.reveal->revealed.constLast(), path);
            ASSERT_NE(sheet.dvdBurner(), nullptr);
            EXPECT_TRUE(shownSoundly(sheet.dvdBurner()->shownValues()));
            EXPECT_TRUE(tempDVDFolderGone());
        }
    }
    EXPECT_EQ(installed.reveal->revealed.size(), 6);
    EXPECT_TRUE(installed.alerts->alerts.isEmpty());
}

// Everything under `folder` but what is inside `output` and the user's cache
// (where a road keeps what it measured), each folder with a slash.
QStringList entriesBelow(const QString& folder, const QString& output = {})
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString path = it.filePath();
        if ((output.isEmpty() || !path.startsWith(output + "/")) && path != cache &&
            !path.startsWith(cache + "/")) {
            entries << it.filePath() + (it.fileInfo().isDir() ? "/" : "");
        }
    }
    entries.sort();
    return entries;
}

// A road of each kind leaves the user's folders as it found them, but for
// its output and what it measured: its work folders and the temporary root
// they were made in go, whether the road was made or cancelled.
TEST_F(BurnRoads, EachRoadLeavesTheFoldersAsItFoundThem)
{
    using namespace BurnSettingRules;
    // As at the program's start: the default output folder is made, the
    // temporary root emptied (here: removed, as the last run's end left it).
    FileManagerExtention::defaultOutputVideoPath();
    for (const bool cancelled : {false, true}) {
        for (const int kind : {BurnFolder, BurnPackage, BurnIso}) {
            SCOPED_TRACE(testing::Message() << kind << (cancelled ? " cancelled" : ""));
            QDir().rmdir(FileManagerExtention::tempUsedFileDirectory());
            QStringList before = entriesBelow(folders.root());
            const QString name = QStringLiteral("Temp%1%2").arg(kind).arg(cancelled);
            // Cancelled once its bar moves.
            QTimer canceller;
            QObject::connect(&canceller, &QTimer::timeout, [this] {
                BurnDVDCtrl* window = sheet.dvdBurner();
                if (window && window->isRunning() && window->progress() > 0.0) {
                    window->cancel();
                }
            });
            if (cancelled) {
                canceller.start(5);
            }
            const auto result = start(kind, name);
            canceller.stop();
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->isCancelled(), cancelled) << qPrintable(result->toString());
            EXPECT_EQ(result->isSucceeded(), !cancelled) << qPrintable(result->toString());
            if (result->isSucceeded()) {
                before << result->output() + (QFileInfo(result->output()).isDir() ? "/" : "");
                before.sort();
            }
            const QStringList after = entriesBelow(folders.root(), result->output());
            EXPECT_EQ(after.join('\n').toStdString(), before.join('\n').toStdString());
        }
    }
}

// Another run of the same disc name (another copy of the program) puts its
// image at the name the sheet chose while this run makes its own: that
// image stays, and this one takes the next free name, which is revealed.
TEST_F(BurnRoads, AnImageOfTheSameNameMadeMeanwhileIsKeptAndTheNextNameTaken)
{
    const QString mkisofs = QStandardPaths::findExecutable("mkisofs");
    ASSERT_FALSE(mkisofs.isEmpty()) << "mkisofs (genisoimage) is needed";
    const QString same = out + "/Same.iso";
    testsupport::StandInTool otherRun(
        "mkisofs", QString("printf 'the other run' > '%1'\nexec '%2' \"$@\"").arg(same, mkisofs));
    ASSERT_TRUE(otherRun.isValid());

    const auto result = start(BurnSettingRules::BurnIso, "Same");
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->isSucceeded()) << qPrintable(result->toString());
    EXPECT_EQ(result->output(), out + "/Same_1.iso");
    QFile other(same);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "the other run");
    EXPECT_TRUE(readBack(out + "/Same_1.iso").opened);
    EXPECT_EQ(installed.reveal->revealed, QStringList{out + "/Same_1.iso"});
    EXPECT_TRUE(installed.alerts->alerts.isEmpty());
    EXPECT_EQ(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              (QStringList{"Same.iso", "Same_1.iso"}));
}

// Something comes to the output's name while the disc is made (here as
// dvdauthor starts, beside the encoding): a link to a file, a dangling link,
// a folder. Neither the folder roads nor the ISO road fail on it or touch
// it: the result takes the next free name, which is revealed.
TEST_F(BurnRoads, SomethingMadeAtTheOutputsNameMeanwhileIsKeptAndTheNextNameTaken)
{
    const QString dvdauthor = QStandardPaths::findExecutable("dvdauthor");
    ASSERT_FALSE(dvdauthor.isEmpty()) << "dvdauthor is needed";
    const QString elsewhere = folders.root() + "/elsewhere.txt";
    ASSERT_TRUE(writeFile(elsewhere, "the user's"));
    struct Road {
        int kind;
        QString taken;
        QString free;
    };
    const QList<Road> roads = {
        {BurnSettingRules::BurnFolder, "Same", "Same_1"},
        {BurnSettingRules::BurnIso, "Same.iso", "Same_1.iso"},
        {BurnSettingRules::BurnPackage, "Same.dvdmedia", "Same_1.dvdmedia"},
    };
    struct Entry {
        const char* what;
        QString make;  // a shell command making it at "$T"
    };
    const QList<Entry> entries = {
        {"a link to a file", QString("ln -s '%1' \"$T\"").arg(elsewhere)},
        {"a dangling link", QString("ln -s '%1/nowhere' \"$T\"").arg(folders.root())},
        {"a folder", "mkdir \"$T\""},
    };
    int n = 0;
    for (const Road& road : roads) {
        for (const Entry& entry : entries) {
            // The package road, as the folder road but for its name, once.
            if (road.kind == BurnSettingRules::BurnPackage && &entry != &entries.constLast()) {
                continue;
            }
            SCOPED_TRACE(QString("%1 at %2").arg(entry.what, road.taken).toStdString());
            out = folders.root() + QString("/out-%1").arg(n++);
            ASSERT_TRUE(QDir().mkpath(out));
            const QString taken = out + "/" + road.taken;
            testsupport::StandInTool meanwhile(
                "dvdauthor", QString("T='%1'\n[ -e \"$T\" ] || [ -L \"$T\" ] || %2\n"
                                     "exec '%3' \"$@\"")
                                 .arg(taken, entry.make, dvdauthor));
            ASSERT_TRUE(meanwhile.isValid());
            installed.reveal->revealed.clear();
            const QFileInfo before(taken);
            ASSERT_FALSE(before.exists() || before.isSymLink());

            const auto result = start(road.kind, "Same");
            ASSERT_TRUE(result.has_value());
            ASSERT_TRUE(result->isSucceeded()) << qPrintable(result->toString());
            EXPECT_EQ(result->output(), out + "/" + road.free);
            EXPECT_TRUE(readBack(out + "/" + road.free).opened);
            EXPECT_EQ(installed.reveal->revealed, QStringList{out + "/" + road.free});
            EXPECT_TRUE(installed.alerts->alerts.isEmpty());
            EXPECT_EQ(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden |
                                          QDir::System),
                      (QStringList{road.taken, road.free}));
            // What came is as it came.
            const QFileInfo after(taken);
            if (QString(entry.what) == "a folder") {
                EXPECT_TRUE(after.isDir() && !after.isSymLink());
                EXPECT_TRUE(QDir(taken).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot));
            } else {
                ASSERT_TRUE(after.isSymLink());
                EXPECT_EQ(after.symLinkTarget(), QString(entry.what) == "a link to a file"
                                                     ? elsewhere
                                                     : folders.root() + "/nowhere");
            }
            QFile file(elsewhere);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "the user's");
            EXPECT_TRUE(tempDVDFolderGone());
        }
    }
}

TEST_F(BurnRoads, CancelInEitherIsoStepLeavesNothing)
{
    for (double at : {0.0, 0.8999}) {  // the folder step shows at most 0.882
        // An image step slow enough to be cancelled while it runs.
        std::optional<testsupport::StandInTool> slowImage;
        if (at > 0.0) {
            slowImage.emplace("mkisofs", "exec sleep 60");
            ASSERT_TRUE(slowImage->isValid());
        }
        BurnDVDCtrl window;
        window.setRefreshObserver([at](BurnDVDCtrl& shown) {
            if (shown.progress() > at) {
                shown.cancel();
            }
        });
        const QString iso = out + QString("/cancel-%1.iso").arg(at);
        const ProductionResult result =
            testsupport::runRoad(window, [&] { window.burn(discModel(), iso, "Cancelled"); });
        EXPECT_TRUE(result.isCancelled()) << at << qPrintable(result.toString());
        EXPECT_FALSE(QFileInfo::exists(iso)) << at;
        EXPECT_TRUE(shownSoundly(window.shownValues()));
        EXPECT_TRUE(tempDVDFolderGone());
    }
    EXPECT_TRUE(installed.reveal->revealed.isEmpty());
    // Each cancel says so.
    EXPECT_EQ(installed.alerts->messages(),
              (QStringList{"DVD Make Cancelled", "DVD Make Cancelled"}));
}

// Escape and the close box ask before they stop a run; the run goes on
// while the question is up, and a question left open goes with the window.
TEST_F(BurnRoads, EscapeAndTheCloseBoxAskBeforeTheyStopTheRun)
{
    struct Case {
        const char* name;
        int answer;  // to the first question
        bool slowImage;
        QStringList messages;
    };
    const QList<Case> cases = {
        {"stop",
         AlertService::AlternateReturn,
         true,
         {"Stop making the DVD?", "DVD Make Cancelled"}},
        {"continue",
         AlertService::DefaultReturn,
         false,
         {"Stop making the DVD?", "Stop making the DVD?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installed.alerts->alerts.clear();
        installed.alerts->sheets.clear();
        std::optional<testsupport::StandInTool> slowImage;
        if (c.slowImage) {
            slowImage.emplace("mkisofs", "exec sleep 60");
            ASSERT_TRUE(slowImage->isValid());
        }
        BurnDVDCtrl window;
        int step = 0;
        window.setRefreshObserver([&](BurnDVDCtrl& shown) {
            if (step == 0 && shown.progress() > 0.0) {
                QTest::keyClick(&shown, Qt::Key_Escape);
                EXPECT_TRUE(shown.isAskingToStop());
                EXPECT_FALSE(shown.isCancelled());
                EXPECT_TRUE(shown.isVisible());
                ++step;
            } else if (step == 1 && (!c.slowImage || shown.progress() > 0.8999)) {
                installed.alerts->endSheet(0, c.answer);
                EXPECT_EQ(shown.isCancelled(), c.answer == AlertService::AlternateReturn);
                ++step;
            } else if (step == 2 && !c.slowImage) {
                shown.close();  // the close box asks again; left unanswered
                EXPECT_TRUE(shown.isAskingToStop());
                EXPECT_TRUE(shown.isVisible());
                ++step;
            }
        });
        const QString iso = out + QString("/asked-%1.iso").arg(c.name);
        const ProductionResult result =
            testsupport::runRoad(window, [&] { window.burn(discModel(), iso, "Asked"); });
        EXPECT_EQ(result.isCancelled(), c.slowImage) << qPrintable(result.toString());
        EXPECT_EQ(QFileInfo::exists(iso), !c.slowImage);
        EXPECT_FALSE(window.isAskingToStop());
        EXPECT_EQ(installed.alerts->messages(), c.messages);
        ASSERT_FALSE(installed.alerts->sheets.isEmpty());
        EXPECT_FALSE(installed.alerts->sheets[0]->content().informativeText.isEmpty());
        EXPECT_EQ(installed.alerts->sheets[0]->content().defaultButton, "Continue");
        EXPECT_EQ(installed.alerts->sheets[0]->content().alternateButton, "Stop");
        EXPECT_TRUE(installed.alerts->sheets.constLast()->hasEnded());
    }
}

// Where no file manager shows the result, the user is told it is made and
// where: the folder road where the desktop cannot show it, the ISO road
// where no file manager is on the bus and the desktop's opener answers only
// that it started.
TEST_F(BurnRoads, AResultNoFileManagerShowsIsToldMadeAndNamed)
{
    installed.reveal->shows = false;
    const auto folder = start(BurnSettingRules::BurnFolder, "Unshown");
    ASSERT_TRUE(folder.has_value());
    ASSERT_TRUE(folder->isSucceeded());
    ASSERT_EQ(installed.alerts->alerts.size(), 1);
    EXPECT_EQ(installed.alerts->alerts[0].content.message, "The DVD folder is made.");
    EXPECT_EQ(installed.alerts->alerts[0].content.informativeText,
              "It is at:\n" + out + "/Unshown");

    QList<QUrl> opened;
    RevealService::install(std::make_shared<DesktopRevealService>(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                      QStringLiteral("no-file-manager")),
        [&opened](const QUrl& url) {
            opened << url;
            return true;
        }));
    const auto image = start(BurnSettingRules::BurnIso, "Unshown");
    RevealService::install(installed.reveal);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-file-manager"));
    ASSERT_TRUE(image.has_value());
    ASSERT_TRUE(image->isSucceeded()) << qPrintable(image->toString());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(out)});
    ASSERT_EQ(installed.alerts->alerts.size(), 2);
    EXPECT_EQ(installed.alerts->alerts[1].content.message, "The DVD image is made.");
    EXPECT_EQ(installed.alerts->alerts[1].content.informativeText, "It is at:\n" + image->output());
    EXPECT_TRUE(image->output().startsWith(out + "/Unshown"));
}

// A name the image's labels cannot hold whole still labels the image
// readably: with the characters that fit, else as an empty name does. The
// ISO 9660 label and the UDF one (what players and desktops show) agree.
TEST_F(BurnRoads, ANameOfCharactersTheLabelCannotHoldGivesAReadableLabel)
{
    const struct {
        QString name;
        QString label;
    } cases[] = {
        {"🎬🎉🎂", "My DVD"},
        {"Fête 🎂 2026", "Fête 2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        const auto result = start(BurnSettingRules::BurnIso, c.name);
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->isSucceeded()) << qPrintable(result->toString());
        const QString iso = result->output();
        EXPECT_TRUE(readBack(iso).opened);
        EXPECT_EQ(volumeId(iso), c.label);
        EXPECT_EQ(udfVolumeId(iso), c.label);
    }
    EXPECT_TRUE(installed.alerts->alerts.isEmpty());
}

// A subtitle in scripts no font here has (Chinese, Japanese, Korean on a
// machine without a font for them: fontconfig pointed at the Latin fonts
// alone) is told before production, naming the file and the characters;
// the user stops there or goes on. With the machine's own fonts it is
// burned without a word.
TEST_F(BurnRoads, ASubtitleNoFontHereShowsIsToldBeforeProduction)
{
    const QString cue = folders.root() + "/cjk.srt";
    QFile subtitle(cue);
    ASSERT_TRUE(subtitle.open(QIODevice::WriteOnly));
    subtitle.write(
        "1\n00:00:00,100 --> 00:00:01,000\nHello 你好，世界\n\n"
        "2\n00:00:01,000 --> 00:00:01,200\nこんにちは 안녕\n\n");
    subtitle.close();
    ASSERT_TRUE(SubtitleFileOpener::openSubtitlePath(*project.first->vcmovie(), cue).hasSubtitle);

    const QString latinOnly = folders.root() + "/latin-fonts.conf";
    QFile config(latinOnly);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                         "<dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                         "<cachedir>%1/font-cache</cachedir>\n</fontconfig>\n")
                     .arg(folders.root())
                     .toUtf8());
    config.close();

    const struct {
        const char* what;
        bool latinFontsOnly;
        QList<int> answers;  // to the alert, when there is one
        bool made;
    } cases[] = {
        {"without the font, stopped", true, {AlertService::AlternateReturn}, false},
        {"without the font, gone on", true, {AlertService::DefaultReturn}, true},
        {"with the font", false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.latinFontsOnly) {
            qputenv("FONTCONFIG_FILE", latinOnly.toUtf8());
        } else {
            qunsetenv("FONTCONFIG_FILE");
        }
        installed.alerts->alerts.clear();
        installed.alerts->answers = c.answers;
        installed.reveal->revealed.clear();
        const auto result = start(BurnSettingRules::BurnFolder, "Subtitled");
        qunsetenv("FONTCONFIG_FILE");

        EXPECT_EQ(result.has_value(), c.made);
        EXPECT_EQ(!installed.reveal->revealed.isEmpty(), c.made);
        if (result) {
            EXPECT_TRUE(result->isSucceeded()) << qPrintable(result->toString());
        }
        if (!c.latinFontsOnly) {
            EXPECT_TRUE(installed.alerts->alerts.isEmpty())
                << qPrintable(installed.alerts->alerts.value(0).content.informativeText);
            continue;
        }
        ASSERT_EQ(installed.alerts->alerts.size(), 1);
        const AlertContent& told = installed.alerts->alerts[0].content;
        EXPECT_EQ(told.message, "No font here can show some subtitles.");
        EXPECT_EQ(told.defaultButton, "Continue Burn");
        EXPECT_EQ(told.alternateButton, "Stop Burn");
        EXPECT_TRUE(told.informativeText.contains(
            ": the subtitle \"cjk.srt\" cannot show 你 (U+4F60), 好 (U+597D), ， (U+FF0C), "
            "世 (U+4E16), 界 (U+754C), こ (U+3053), and 6 more\n"))
            << qPrintable(told.informativeText);
        if (!c.made) {
            EXPECT_TRUE(toolsRun().isEmpty()) << qPrintable(toolsRun().join(' '));
            EXPECT_EQ(sheet.dvdBurner(), nullptr);
        }
    }
}

TEST_F(BurnRoads, DeletedSourceClipShowsOneFailureAndRevealsNothing)
{
    ASSERT_TRUE(QFile::remove(project.one));
    for (int kind : {BurnSettingRules::BurnFolder, BurnSettingRules::BurnIso}) {
        installed.alerts->alerts.clear();
        const auto result = start(kind, "Broken");
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isFailed());
        ASSERT_EQ(installed.alerts->alerts.size(), 1) << kind;
        EXPECT_EQ(installed.alerts->alerts[0].content.message, "DVD Make Failed");
        // Refused before anything is made, naming the file.
        const QString told = installed.alerts->alerts[0].content.informativeText;
        EXPECT_TRUE(told.contains("\"one.mp4\": the file is missing")) << qPrintable(told);
        EXPECT_TRUE(told.contains(project.one)) << qPrintable(told);
        EXPECT_TRUE(toolsRun().isEmpty()) << qPrintable(toolsRun().join(' '));
    }
    EXPECT_TRUE(installed.reveal->revealed.isEmpty());
    EXPECT_TRUE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(tempDVDFolderGone());
}

// A disc name longer than mkisofs takes, given to the image and disc roads
// by a caller the sheet did not stop: each road ends at once with one
// failure naming it, before anything is rendered.
TEST_F(BurnRoads, ANameTooLongForTheImageEndsTheRoadsBeforeAnythingIsRendered)
{
    const QString name(40, 'N');
    const auto dvd = owner.getDVDObj();
    ASSERT_TRUE(dvd);
    const std::function<void(BurnDVDCtrl&)> roads[] = {
        [&](BurnDVDCtrl& road) { road.burn(dvd, out + "/Long.iso", name); },
        [&](BurnDVDCtrl& road) {
            road.burn(dvd, std::make_shared<testsupport::ScriptedDiscBurner>(), name);
        },
    };
    for (const auto& run : roads) {
        installed.alerts->alerts.clear();
        BurnDVDCtrl road(nullptr);
        std::optional<ProductionResult> ended;
        QObject::connect(&road, &BurnDVDCtrl::roadEnded,
                         [&](const ProductionResult& result) { ended = result; });
        run(road);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 600000));
        EXPECT_TRUE(ended->isFailed()) << qPrintable(ended->toString());
        EXPECT_TRUE(ended->reason().contains(name)) << qPrintable(ended->reason());
        ASSERT_EQ(installed.alerts->alerts.size(), 1);
        EXPECT_EQ(installed.alerts->alerts[0].content.message, "DVD Make Failed");
        EXPECT_TRUE(toolsRun().isEmpty()) << qPrintable(toolsRun().join(' '));
    }
    EXPECT_TRUE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(tempDVDFolderGone());
}

// Under memory pressure a thread's stack is the first thing an address
// space refuses. A road started when no thread can be had (in a child
// process of its own: the limit stays) ends at once with its reason, and the
// window with it, instead of waiting for good for a thread that never comes.
TEST(ProductionWindowRoads, ARoadWithoutAThreadEndsAtOnceWithItsReason)
{
    constexpr char child[] = "BRISANE_TEST_ROAD_WITHOUT_THREAD";
    if (!qEnvironmentVariableIsSet(child)) {
        testsupport::rerunWithVariables(
            "ProductionWindowRoads.ARoadWithoutAThreadEndsAtOnceWithItsReason", {{child, "1"}}, 60);
        return;
    }
    testsupport::InstalledServices installed;
    BurnDVDCtrl window;
    ASSERT_TRUE(testsupport::refuseNewThreads(256LL << 20));
    std::atomic<bool> ran{false};
    const ProductionResult result = testsupport::runRoad(window, [&] {
        window.burnDVDWithBlock([&ran](BurnDVDWorkflow&, BurnDVDCtrl::Weights&) {
            ran = true;
            return ProductionResult::succeeded();
        });
    });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(result.isFailed());
    EXPECT_TRUE(result.reason().startsWith("No thread could be started for the production"))
        << qPrintable(result.reason());
    EXPECT_FALSE(window.isRunning());
    ASSERT_EQ(installed.alerts->alerts.size(), 1);
    EXPECT_EQ(installed.alerts->alerts.first().content.message, "DVD Make Failed");
}

}  // namespace
