// What production may clear from an output path, and moving its results.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "production/ProductionFiles.h"

namespace {

// Returns true only when the file opens for writing and every byte is written; empty bytes give an
// empty file, since writing zero bytes returns 0.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(ProductionFiles, OnlyNothingAnEmptyFileOrAnEmptyFolderIsAPlaceholder)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString root = dir.path();
    ASSERT_TRUE(writeFile(root + "/empty.dvdmedia", {}));
    ASSERT_TRUE(writeFile(root + "/movie.iso", "data"));
    ASSERT_TRUE(QDir().mkpath(root + "/empty-folder"));
    ASSERT_TRUE(QDir().mkpath(root + "/full-folder/VIDEO_TS"));
    ASSERT_TRUE(QDir().mkpath(root + "/hidden-folder"));
    ASSERT_TRUE(writeFile(root + "/hidden-folder/.keep", {}));
    ASSERT_TRUE(QDir().mkpath(root + "/linked"));
    ASSERT_TRUE(QFile::link(root + "/linked", root + "/link"));
    // Only a missing path, an empty regular file or a folder with no entries counts. A hidden file
    // fills a folder, and a symbolic link never counts, even when it points at an empty folder.
    const struct {
        const char* name;
        bool placeholder;
    } cases[] = {
        {"missing", true},    {"empty.dvdmedia", true}, {"empty-folder", true},
        {"movie.iso", false}, {"full-folder", false},   {"hidden-folder", false},
        {"link", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root + "/" + c.name;
        // QFileInfo::exists follows links, so isSymLink is checked as well to see the link itself;
        // this is recorded before anything is removed.
        const bool existed = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        EXPECT_EQ(ProductionFiles::isPlaceholder(path), c.placeholder);
        // removePlaceholder answers the same as isPlaceholder; for "missing" it reports true with
        // nothing to delete.
        EXPECT_EQ(ProductionFiles::removePlaceholder(path), c.placeholder);
        // Afterwards a path is gone exactly when it was a placeholder, and everything else is left
        // as it was.
        EXPECT_EQ(QFileInfo::exists(path) || QFileInfo(path).isSymLink(),
                  existed && !c.placeholder);
    }
    EXPECT_TRUE(QFileInfo::exists(root + "/full-folder/VIDEO_TS"));
    EXPECT_TRUE(QFileInfo::exists(root + "/linked"));  // a link is never followed
}

TEST(ProductionFiles, MoveNeverReplacesAndKeepsTheTree)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + "/dvd.dvdmedia/VIDEO_TS"));
    ASSERT_TRUE(QDir().mkpath(root + "/dvd.dvdmedia/AUDIO_TS"));
    ASSERT_TRUE(writeFile(root + "/dvd.dvdmedia/VIDEO_TS/VIDEO_TS.IFO", "ifo"));
    ASSERT_TRUE(writeFile(root + "/taken", "mine"));

    QString error;
    // A move never overwrites: with a file at the destination it fails and fills error.
    EXPECT_FALSE(ProductionFiles::moveItem(root + "/dvd.dvdmedia", root + "/taken", &error));
    EXPECT_FALSE(error.isEmpty());
    // A missing source fails too.
    EXPECT_FALSE(ProductionFiles::moveItem(root + "/nothing", root + "/out", &error));

    // Into a folder that does not exist yet.
    ASSERT_TRUE(ProductionFiles::moveItem(root + "/dvd.dvdmedia", root + "/out/My Disc", &error))
        << qPrintable(error);
    EXPECT_EQ(ProductionFiles::entryNames(root + "/out/My Disc"),
              (QStringList{"AUDIO_TS", "VIDEO_TS"}));
    EXPECT_FALSE(QFileInfo::exists(root + "/dvd.dvdmedia"));
    QFile moved(root + "/out/My Disc/VIDEO_TS/VIDEO_TS.IFO");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "ifo");

    // removeItem deletes a folder with everything in it. It is also called on a missing path, with
    // nothing asserted about its result.
    ProductionFiles::removeItem(root + "/out");
    ProductionFiles::removeItem(root + "/missing");
    EXPECT_FALSE(QFileInfo::exists(root + "/out"));
}

TEST(ProductionFiles, NumberedNamesGoBeforeTheExtension)
{
    using Numbering = ProductionFiles::Numbering;
    // BeforeExtension puts "_N" before the last suffix only, so "My.Disc.iso" gives
    // "My.Disc_2.iso", and a name without a dot gets it at the end. AtEnd always appends, for
    // folder names such as "v1.2".
    const struct {
        const char* path;
        int number;
        Numbering numbering;
        const char* numbered;
    } cases[] = {
        {"/out/Same.iso", 1, Numbering::BeforeExtension, "/out/Same_1.iso"},
        {"/out/My.Disc.iso", 2, Numbering::BeforeExtension, "/out/My.Disc_2.iso"},
        {"/out/My Disc", 1, Numbering::BeforeExtension, "/out/My Disc_1"},
        {"/out/Same.dvdmedia", 1, Numbering::BeforeExtension, "/out/Same_1.dvdmedia"},
        // A folder's name has no extension, whatever its dots.
        {"/out/v1.2", 3, Numbering::AtEnd, "/out/v1.2_3"},
        {"/out/My Disc", 1, Numbering::AtEnd, "/out/My Disc_1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProductionFiles::numberedPath(c.path, c.number, c.numbering), c.numbered)
            << c.path;
    }
}

// Six images of one name placed at once, as six runs of the same disc name
// into one folder end together: each gets a name of its own, none replaces
// another, and a file that was there before stays as it was.
TEST(ProductionFiles, ImagesPlacedAtOnceNeverReplaceEachOther)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + "/out"));
    ASSERT_TRUE(writeFile(root + "/out/Same.iso", "there before"));
    constexpr int Runs = 6;
    // The race is repeated over several rounds to make a clash between threads more likely to
    // show.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QStringList images;
        for (int run = 0; run < Runs; ++run) {
            // Each run gets its own source file holding its run number, so a placed image can be
            // traced back to the run that moved it.
            images << QStringLiteral("%1/work-%2.iso").arg(root).arg(run);
            ASSERT_TRUE(writeFile(images.last(), QByteArray::number(run)));
        }
        // Both vectors are sized before any thread starts, and each thread writes only its own
        // slot, so no two threads touch the same element.
        std::vector<QString> placed(Runs);
        std::vector<QString> errors(Runs);
        std::vector<std::thread> threads;
        for (int run = 0; run < Runs; ++run) {
            // run is captured by value so each thread keeps its own index; the rest is captured by
            // reference, which stays valid because every thread is joined below.
            threads.emplace_back([&, run] {
                // Every thread asks for the same name, which the earlier file already holds. The
                // returned path is where the image went; an empty result counts as a failure, and
                // errors[run] is printed with it.
                placed[run] = ProductionFiles::moveToFreeName(images[run], root + "/out/Same.iso",
                                                              &errors[run]);
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        QSet<QString> names;
        for (int run = 0; run < Runs; ++run) {
            ASSERT_FALSE(placed[run].isEmpty()) << qPrintable(errors[run]);
            names.insert(placed[run]);
            QFile image(placed[run]);
            ASSERT_TRUE(image.open(QIODevice::ReadOnly));
            EXPECT_EQ(image.readAll(), QByteArray::number(run));
            EXPECT_FALSE(QFileInfo::exists(images[run]));
        }
        // Six distinct names means no two threads landed on the same path.
        EXPECT_EQ(names.size(), Runs);
        EXPECT_FALSE(names.contains(root + "/out/Same.iso"));
        QFile before(root + "/out/Same.iso");
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        EXPECT_EQ(before.readAll(), "there before");
        // Clearing the placed images leaves only Same.iso, so each round starts from the same
        // folder.
        for (const QString& name : names) {
            QFile::remove(name);
        }
    }
    // Once all rounds are done, the folder holds nothing but the original file.
    EXPECT_EQ(ProductionFiles::entryNames(root + "/out"), QStringList{"Same.iso"});
}

}  // namespace

namespace {

// The parent passes the paths and the expected outcome to the child through these environment
// variables; an empty fail variable means the move must succeed.
const char* const MoveFromVariable = "BRISANE_TEST_MOVE_FROM";
const char* const MoveToVariable = "BRISANE_TEST_MOVE_TO";
const char* const MoveFailsVariable = "BRISANE_TEST_MOVE_FAILS";

// The index of the first of strace's `lines` that is a call of `calls` (a
// pattern) holding all of `parts`; -1 when none is.
qsizetype firstCall(const QStringList& lines, const QString& calls, const QStringList& parts)
{
    // With strace -f, each line starts with a process id, then the call name and its opening
    // parenthesis. calls is an alternation such as "unlink|unlinkat|rmdir". An empty parts list
    // matches any such call.
    const QRegularExpression call("^\\d+ +(" + calls + ")\\(");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(call) &&
            std::all_of(parts.begin(), parts.end(),
                        [&](const QString& part) { return lines[i].contains(part); })) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Run only as the child of the test below: moves what it is told to, and
// succeeds or fails as it is told.
TEST(ProductionFiles, DISABLED_ChildMovesOntoAnotherVolume)
{
    // The DISABLED_ prefix keeps gtest from running this test unless
    // --gtest_also_run_disabled_tests is given, as the parent does.
    QString error;
    const bool moved = ProductionFiles::moveItem(qEnvironmentVariable(MoveFromVariable),
                                                 qEnvironmentVariable(MoveToVariable), &error);
    // The child passes, and so exits 0, when the move's success matches the variable: empty means
    // it must succeed, and any value means it must fail.
    EXPECT_EQ(moved, qEnvironmentVariable(MoveFailsVariable).isEmpty()) << qPrintable(error);
}

// A disc folder or image moved onto another volume (a stick) is copied
// whole and on the disk (the volume synced) before it is renamed into
// place, and that rename on the disk (its folder synced) before the
// original goes; a sync that fails fails the move, leaving nothing at the
// destination and the original where it was.
TEST(ProductionFiles, MoveOntoAnotherVolumeReachesTheDiskFirst)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    // /dev/shm is a separate memory-backed file system, so a move from it into the test's temp
    // folder crosses volumes.
    QTemporaryDir other(QStringLiteral("/dev/shm/brisane-move-XXXXXX"));
    ASSERT_TRUE(other.isValid()) << "a second volume (/dev/shm) is needed";
    // The faults are strace inject rules: "syncfs:error=EIO" makes every syncfs return EIO, and
    // "when=1" limits the fsync failure to the first fsync.
    const struct Case {
        const char* name;
        bool folder;
        QString fault;
    } cases[]{{"a disc folder", true, {}},
              {"an image", false, {}},
              {"an image whose copy's sync fails", false, "syncfs:error=EIO"},
              {"a folder whose rename's sync fails", true, "fsync:error=EIO:when=1"}};
    // number gives each case its own source and destination, so no case meets an earlier case's
    // results.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = other.filePath(QString("made%1").arg(number));
        const QString to = dir.filePath(QString("out%1/My Disc").arg(number++));
        const QString file = c.folder ? from + "/VIDEO_TS/VTS_01_1.VOB" : from;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        // The size is compared below to see that the whole file arrived, or stayed where it was.
        ASSERT_TRUE(writeFile(file, QByteArray(300000, 'v')));
        const QString log = dir.filePath("calls.log");
        // strace follows child processes and threads (-f), stays quiet about attaching and exiting
        // (-qq), writes to the log, and records only the sync, rename and removal calls whose
        // order is checked; the log is rewritten for each case.
        QStringList arguments{
            "-f", "-qq", "-o",
            log,  "-e",  "trace=syncfs,fsync,rename,renameat,renameat2,unlink,unlinkat,rmdir"};
        if (!c.fault.isEmpty()) {
            arguments << "-e"
                      << "inject=" + c.fault;
        }
        arguments << QCoreApplication::applicationFilePath() << "--gtest_also_run_disabled_tests"
                  << "--gtest_filter=ProductionFiles.DISABLED_ChildMovesOntoAnotherVolume";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(MoveFromVariable, from);
        environment.insert(MoveToVariable, to);
        // "yes" in a faulted case tells the child to expect failure.
        environment.insert(MoveFailsVariable, c.fault.isEmpty() ? "" : "yes");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start("strace", arguments);
        ASSERT_TRUE(child.waitForStarted()) << "strace is needed";
        ASSERT_TRUE(child.waitForFinished(60000));
        // Exit 0 means the child's gtest run passed, so the move succeeded or failed as the case
        // said.
        EXPECT_EQ(child.exitCode(), 0);
        QFile calls(log);
        ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLocal8Bit(calls.readAll()).split('\n');

        // A failed sync must leave no destination and nothing else in its parent, and must keep
        // the source file at its full size.
        if (!c.fault.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(to));
            EXPECT_EQ(ProductionFiles::entryNames(QFileInfo(to).absolutePath()), QStringList());
            EXPECT_EQ(QFileInfo(file).size(), 300000);
            continue;
        }
        EXPECT_EQ(QFileInfo(c.folder ? to + "/VIDEO_TS/VTS_01_1.VOB" : to).size(), 300000);
        EXPECT_FALSE(QFileInfo::exists(from));
        // volume is the first successful syncfs.
        const qsizetype volume = firstCall(lines, "syncfs", {"= 0"});
        // placed is the first successful rename whose quoted argument is exactly the destination;
        // the closing quote keeps paths inside it from matching.
        const qsizetype placed = firstCall(lines, "rename\\w*", {"\"" + to + "\"", "= 0"});
        // The fsync is searched for from placed onward, and its index in the slice is added back.
        // If none is found this gives placed - 1, which fails the ASSERT_GT below.
        const qsizetype synced =
            placed < 0 ? -1 : placed + firstCall(lines.mid(placed), "fsync", {"= 0"});
        // removed is the first removal of any path that contains the source path, matched as a
        // plain substring.
        const qsizetype removed = firstCall(lines, "unlink|unlinkat|rmdir", {from});
        ASSERT_GE(volume, 0) << lines.join('\n').toStdString();
        ASSERT_GE(placed, 0) << lines.join('\n').toStdString();
        ASSERT_GT(synced, placed) << lines.join('\n').toStdString();
        ASSERT_GT(removed, 0) << lines.join('\n').toStdString();
        // These check the order: the volume sync comes before the rename into place, and the sync
        // after that rename comes before the source is removed.
        EXPECT_LT(volume, placed);
        EXPECT_LT(synced, removed);
    }
}
