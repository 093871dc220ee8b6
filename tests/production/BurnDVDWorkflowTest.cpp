// The workflow's own rules, with stand-in tools where a run is needed: its
// work folders, the outputs it refuses to replace, what the image step
// refuses to image, and the image step's failure, cancel and volume name.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <future>

#include "StandInTool.h"
#include "TestSupport.h"
#include "UserFolders.h"
#include "common/FileManagerExtention.h"
#include "corvane/DVDLibrary.h"
#include "corvane/DVDToolLocator.h"
#include "production/BurnDVDWorkflow.h"
#include "production/ProductionFiles.h"

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The work folders the workflow left under the temporary root.
QStringList workFolders()
{
    return QDir(FileManagerExtention::tempUsedFileDirectory())
        .entryList({"temp-*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

class Workflow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.isValid());
        DVDToolLocator::setToolFolder(QString());
        // A folder that looks like a DVD folder to the image step.
        media = folders.root() + "/My Disc.dvdmedia";
        ASSERT_TRUE(writeFile(media + "/VIDEO_TS/VIDEO_TS.IFO", QByteArray(4096, 'x')));
        ASSERT_TRUE(QDir().mkpath(media + "/AUDIO_TS"));
        iso = folders.root() + "/out/My Disc.iso";
    }

    // Runs `step` on a worker thread, calling `meanwhile` on this thread until it ends.
    template <typename Step, typename Meanwhile>
    ProductionResult run(Step step, Meanwhile meanwhile)
    {
        std::future<ProductionResult> done = std::async(std::launch::async, step);
        QElapsedTimer timer;
        timer.start();
        while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            meanwhile();
            if (timer.elapsed() > 60000) {
                ADD_FAILURE() << "the step did not end";
                flow.cancel();
            }
        }
        return done.get();
    }

    testsupport::UserFolders folders;
    BurnDVDWorkflow flow;
    QString media;
    QString iso;
};

TEST_F(Workflow, WorkPathsAreNewFoldersUnderTheTemporaryRoot)
{
    const QString root = FileManagerExtention::tempUsedFileDirectory();
    const QRegularExpression name("^temp-\\d+\\.\\d{6}$");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString path = BurnDVDWorkflow::workPath();
        EXPECT_EQ(QFileInfo(path).absolutePath(), root);
        EXPECT_TRUE(name.match(QFileInfo(path).fileName()).hasMatch()) << qPrintable(path);
        EXPECT_FALSE(seen.contains(path));
        seen.insert(path);
    }
    // Seconds since 2001: about 24 years' worth, not since 1970.
    const double seconds = QFileInfo(*seen.begin()).fileName().mid(5).toDouble();
    EXPECT_GT(seconds, 7.0e8);
    EXPECT_LT(seconds, 1.5e9);
}

TEST_F(Workflow, FolderStepRefusesWhatItMustNotReplaceAndDiscsWithoutTitles)
{
    auto disc = std::make_shared<DVDLibrary>();
    const QString output = folders.root() + "/out/Holiday";
    ASSERT_TRUE(writeFile(output + "/notes.txt", "mine"));
    ProductionResult result = flow.make(disc, output);
    EXPECT_TRUE(result.isFailed());  // no titles

    disc->setTitles({nullptr});
    result = flow.make(disc, output);
    ASSERT_TRUE(result.isFailed());
    EXPECT_TRUE(result.reason().contains(output)) << qPrintable(result.reason());
    EXPECT_TRUE(QFileInfo::exists(output + "/notes.txt"));
    const QString file = folders.root() + "/out/Holiday.iso";
    ASSERT_TRUE(writeFile(file, "an old image"));
    EXPECT_TRUE(flow.make(disc, file).isFailed());
    EXPECT_EQ(QFileInfo(file).size(), 12);
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_EQ(flow.progress(), 0.0);
    EXPECT_EQ(flow.task(), nullptr);
}

// A failed image step leaves no image of its own anywhere; an image of
// another run at the path is not its to remove.
TEST_F(Workflow, FailingImageToolLeavesNoImageAnywhere)
{
    testsupport::StandInTool mkisofs("mkisofs", "echo partial > dvd.iso\nexit 3");
    ASSERT_TRUE(mkisofs.isValid());
    ASSERT_TRUE(writeFile(iso, "an image of an earlier run"));
    const ProductionResult result = flow.make(media, iso, "My Disc");
    ASSERT_TRUE(result.isFailed());
    EXPECT_TRUE(result.reason().contains("mkisofs")) << qPrintable(result.reason());
    EXPECT_EQ(ProductionFiles::entryNames(QFileInfo(iso).absolutePath()),
              QStringList{QFileInfo(iso).fileName()});
    QFile earlier(iso);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an image of an earlier run");
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(media + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_EQ(flow.convertedLength(), 0.0);  // reset for the next step
}

TEST_F(Workflow, CancelDuringTheImageStepLeavesNoImage)
{
    testsupport::StandInTool mkisofs(
        "mkisofs", "head -c 3000 /dev/zero > dvd.iso\ntouch \"$0.started\"\nexec sleep 60");
    ASSERT_TRUE(mkisofs.isValid());
    QList<double> samples;
    bool cancelled = false;
    const ProductionResult result =
        run([&] { return flow.make(media, iso, "My Disc"); },
            [&] {
                samples << flow.progress();
                if (!cancelled && QFileInfo::exists(mkisofs.tracePath("mkisofs.started"))) {
                    cancelled = true;
                    EXPECT_TRUE(flow.task());
                    flow.cancel();
                }
            });
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(result.isCancelled()) << qPrintable(result.toString());
    EXPECT_TRUE(flow.isCancelled());
    EXPECT_FALSE(QFileInfo::exists(iso));
    EXPECT_TRUE(workFolders().isEmpty());
    // The partial image counted, never past the cap; then the step's reset.
    double highest = 0.0;
    for (double p : samples) {
        EXPECT_LE(p, 0.98);
        highest = std::max(highest, p);
    }
    EXPECT_GT(highest, 0.3);
    // A cancelled workflow starts nothing more.
    EXPECT_TRUE(flow.make(media, iso, "My Disc").isCancelled());
    EXPECT_FALSE(QFileInfo::exists(iso));
}

// A DVD folder the caller has no more use for goes with the image step,
// however it ends; one it keeps stays. On a cancel its removal starts at
// once: the stand-in mkisofs, slow to stop, already sees it gone.
TEST_F(Workflow, ATemporaryDVDFolderGoesWithTheImageStep)
{
    using After = BurnDVDWorkflow::MediaAfterImage;
    const auto remake = [&] {
        return writeFile(media + "/VIDEO_TS/VIDEO_TS.IFO", QByteArray(4096, 'x')) &&
               QDir().mkpath(media + "/AUDIO_TS");
    };
    {
        testsupport::StandInTool mkisofs("mkisofs", "echo image > dvd.iso");
        ASSERT_TRUE(mkisofs.isValid());
        EXPECT_TRUE(flow.make(media, iso, "My Disc").isSucceeded());
        EXPECT_TRUE(QFileInfo::exists(media + "/VIDEO_TS/VIDEO_TS.IFO"));
        EXPECT_TRUE(flow.make(media, iso, "My Disc", After::Removed).isSucceeded());
        EXPECT_TRUE(QFileInfo(iso).isFile());
        EXPECT_FALSE(QFileInfo::exists(media));
    }
    {
        ASSERT_TRUE(remake());
        testsupport::StandInTool mkisofs("mkisofs", "exit 3");
        ASSERT_TRUE(mkisofs.isValid());
        EXPECT_TRUE(flow.make(media, iso, "My Disc", After::Removed).isFailed());
        EXPECT_FALSE(QFileInfo::exists(media));
    }
    {
        ASSERT_TRUE(remake());
        EXPECT_TRUE(flow.make(media, media + "/inside.iso", "My Disc", After::Removed).isFailed());
        EXPECT_FALSE(QFileInfo::exists(media));
    }
    ASSERT_TRUE(remake());
    const QStringList imagesBefore = ProductionFiles::entryNames(QFileInfo(iso).absolutePath());
    testsupport::StandInTool mkisofs(
        "mkisofs",
        "for last; do :; done\n"
        "trap 'sleep 0.5; if [ -e \"$last/VIDEO_TS\" ]; then touch \"$0.saw-it\"; "
        "else touch \"$0.saw-it-gone\"; fi; kill $!; exit 1' TERM\n"
        "head -c 3000 /dev/zero > dvd.iso\ntouch \"$0.started\"\nsleep 60 & wait $!");
    ASSERT_TRUE(mkisofs.isValid());
    bool cancelled = false;
    const ProductionResult result =
        run([&] { return flow.make(media, iso, "My Disc", After::Removed); },
            [&] {
                if (!cancelled && QFileInfo::exists(mkisofs.tracePath("mkisofs.started"))) {
                    cancelled = true;
                    flow.cancel();
                }
            });
    EXPECT_TRUE(result.isCancelled()) << qPrintable(result.toString());
    EXPECT_FALSE(QFileInfo::exists(media));
    EXPECT_TRUE(QFileInfo::exists(mkisofs.tracePath("mkisofs.saw-it-gone")));
    EXPECT_FALSE(QFileInfo::exists(mkisofs.tracePath("mkisofs.saw-it")));
    EXPECT_EQ(ProductionFiles::entryNames(QFileInfo(iso).absolutePath()), imagesBefore);
    EXPECT_TRUE(workFolders().isEmpty());
}

// The image step looks at what it is given before it makes its work folder
// beside the image: a DVD folder mkisofs cannot image or an image path inside
// the DVD folder (also through a link) is refused, naming it; mkisofs never
// starts, no work folder is made and both places are left as they were.
TEST_F(Workflow, ImageStepRefusesWhatItCannotImageBeforeMakingAnything)
{
    testsupport::StandInTool mkisofs("mkisofs", "touch \"$0.ran\"\nprintf 'image' > dvd.iso");
    ASSERT_TRUE(mkisofs.isValid());
    struct Case {
        const char* name;
        // Readies the case's DVD folder `m` and answers the image path
        // (empty: the fixture's) and the path the refusal names.
        std::function<std::pair<QString, QString>(const QString& m, const QString& iso)> ready;
    };
    const auto pipe = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        return ::mkfifo(QFile::encodeName(path), 0644) == 0;
    };
    const QList<Case> cases{
        {"a title VOB that is a named pipe",
         [&](const QString& m, const QString& i) {
             EXPECT_TRUE(pipe(m + "/VIDEO_TS/VTS_01_1.VOB"));
             return std::pair{i, m + "/VIDEO_TS/VTS_01_1.VOB"};
         }},
        {"a folder without VIDEO_TS.IFO",
         [&](const QString& m, const QString& i) {
             EXPECT_TRUE(QFile::remove(m + "/VIDEO_TS/VIDEO_TS.IFO"));
             return std::pair{i, m};
         }},
        {"the image inside the DVD folder",
         [&](const QString& m, const QString&) {
             return std::pair{m + "/My Disc.iso", m + "/My Disc.iso"};
         }},
        {"the image inside VIDEO_TS through a link to the DVD folder",
         [&](const QString& m, const QString& i) {
             const QString link = QFileInfo(i).absolutePath() + "/disc link";
             EXPECT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
             EXPECT_TRUE(QFile::link(m, link));
             return std::pair{link + "/VIDEO_TS/My Disc.iso", link + "/VIDEO_TS/My Disc.iso"};
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = folders.root() + QString("/case-%1").arg(n++);
        const QString disc = root + "/My Disc.dvdmedia";
        ASSERT_TRUE(writeFile(disc + "/VIDEO_TS/VIDEO_TS.IFO", QByteArray(4096, 'x')));
        const auto [image, named] = c.ready(disc, root + "/out/My Disc.iso");
        // Every path under the case's folder with its kind.
        const auto listing = [&] {
            QString out;
            EXPECT_EQ(testsupport::runProgram("find", {root, "-printf", "%p %y\n"}, &out), 0);
            QStringList lines = out.split('\n');
            lines.sort();
            return lines;
        };
        const QStringList before = listing();

        BurnDVDWorkflow refusing;
        const ProductionResult result = refusing.make(disc, image, "My Disc");
        EXPECT_TRUE(result.isFailed()) << qPrintable(result.toString());
        EXPECT_TRUE(result.reason().contains(named)) << qPrintable(result.reason());
        EXPECT_FALSE(QFileInfo::exists(mkisofs.tracePath("mkisofs.ran")));
        EXPECT_EQ(listing(), before);
    }
}

// Whatever is at the image path, also what no image could replace, is left
// as it is: the image takes the next free name, which the result names.
TEST_F(Workflow, AnythingAtTheImagePathIsLeftAloneAndTheNextNameTaken)
{
    testsupport::StandInTool mkisofs("mkisofs", "printf 'image' > dvd.iso");
    ASSERT_TRUE(mkisofs.isValid());
    const QString elsewhere = folders.root() + "/elsewhere.txt";
    ASSERT_TRUE(writeFile(elsewhere, "the user's"));
    const struct {
        const char* what;
        QString make;  // a shell command making it at "$1"
    } cases[] = {
        {"a named pipe", "mkfifo \"$1\""},
        {"a link to /dev/zero", "ln -s /dev/zero \"$1\""},
        {"a link to a file", QString("ln -s '%1' \"$1\"").arg(elsewhere)},
        {"a dangling link", "ln -s nowhere \"$1\""},
        {"a folder with files", "mkdir \"$1\" && echo mine > \"$1/mine.txt\""},
        {"an empty folder", "mkdir \"$1\""},
        {"an empty file", ": > \"$1\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = folders.root() + QString("/taken-%1").arg(n++);
        const QString taken = out + "/My Disc.iso";
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_EQ(testsupport::runProgram("sh", {"-c", c.make, "sh", taken}), 0);
        // Every path under the case's folder with its kind, size and link.
        const auto listing = [&] {
            QString text;
            EXPECT_EQ(testsupport::runProgram("find", {out, "-printf", "%p %y %s %l\n"}, &text), 0);
            return text;
        };
        const QString before = listing();

        BurnDVDWorkflow imaging;
        const ProductionResult result = imaging.make(media, taken, "My Disc");
        ASSERT_TRUE(result.isSucceeded()) << qPrintable(result.toString());
        EXPECT_EQ(result.output(), out + "/My Disc_1.iso");
        QFile image(result.output());
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        EXPECT_EQ(image.readAll(), "image");
        ASSERT_TRUE(QFile::remove(result.output()));
        EXPECT_EQ(listing(), before);
    }
    QFile file(elsewhere);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's");
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(Workflow, EmptyVolumeNameBecomesMyDvd)
{
    testsupport::StandInTool mkisofs(
        "mkisofs", "printf '%s\\n' \"$@\" > \"$0.args\"\nprintf 'image' > dvd.iso");
    ASSERT_TRUE(mkisofs.isValid());
    const ProductionResult result = flow.make(media, iso, "");
    ASSERT_TRUE(result.isSucceeded()) << qPrintable(result.toString());
    QFile args(mkisofs.tracePath("mkisofs.args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n');
    const qsizetype v = lines.indexOf("-V");
    ASSERT_GE(v, 0);
    EXPECT_EQ(lines.value(v + 1), "My DVD");
    EXPECT_EQ(lines.value(lines.indexOf("-o") + 1), "dvd.iso");
    EXPECT_TRUE(lines.contains(media));
    QFile image(iso);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.readAll(), "image");
    EXPECT_TRUE(workFolders().isEmpty());
}

}  // namespace
