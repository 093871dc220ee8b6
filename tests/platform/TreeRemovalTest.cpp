// A work folder is removed whole, its large files side by side: whatever it
// holds (nested folders, hidden files, a named pipe, more files than there
// are threads), nothing is left, and what its links point to outside it is
// never touched.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "TestSupport.h"
#include "platform/TreeRemoval.h"

namespace {

bool writeBytes(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// The descriptors held open on this process's removed files.
QStringList heldRemovedFiles(const QString& below)
{
    QStringList held;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(below) && target.endsWith(" (deleted)")) {
            held << target;
        }
    }
    return held;
}

}  // namespace

TEST(TreeRemoval, RemovesEverythingBelowAndNothingALinkPointsTo)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(writeBytes(outside + "/kept.data", 1000));
    const QString tree = dir.filePath("work");
    for (int i = 0; i < 3 * TreeRemoval::Threads; ++i) {
        ASSERT_TRUE(writeBytes(tree + QString("/.title0-piece%1.dvdpart").arg(i), (i + 1) << 20));
    }
    ASSERT_TRUE(writeBytes(tree + "/dvd.dvdmedia/VIDEO_TS/VTS_01_1.VOB", 8 << 20));
    ASSERT_TRUE(QDir().mkpath(tree + "/empty/deeper"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree + "/title0.dvd").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(outside, tree + "/link-to-folder"));
    ASSERT_TRUE(QFile::link(outside + "/kept.data", tree + "/dvd.dvdmedia/link-to-file"));

    EXPECT_TRUE(TreeRemoval::removeRecursively(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo(outside + "/kept.data").isFile());

    // A link given itself goes, not what it points to; nothing there is done.
    ASSERT_TRUE(QFile::link(outside, dir.filePath("link")));
    EXPECT_TRUE(TreeRemoval::removeRecursively(dir.filePath("link")));
    EXPECT_FALSE(QFileInfo(dir.filePath("link")).isSymLink());
    EXPECT_TRUE(QFileInfo(outside + "/kept.data").isFile());
    EXPECT_TRUE(TreeRemoval::removeRecursively(dir.filePath("nothing")));

    // Several at once, in one pass: folders, a file, a link, one not there.
    ASSERT_TRUE(writeBytes(dir.filePath("image/.temp-1/dvd.iso"), 4 << 20));
    ASSERT_TRUE(writeBytes(dir.filePath("dvdmedia/VIDEO_TS/VTS_01_1.VOB"), 6 << 20));
    ASSERT_TRUE(writeBytes(dir.filePath("loose.data"), 10));
    ASSERT_TRUE(QFile::link(outside, dir.filePath("link")));
    EXPECT_TRUE(TreeRemoval::removeAll({dir.filePath("image"), dir.filePath("dvdmedia"),
                                        dir.filePath("loose.data"), dir.filePath("link"),
                                        dir.filePath("nothing")}));
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"outside"});
    EXPECT_TRUE(QFileInfo(outside + "/kept.data").isFile());
}

TEST(TreeRemoval, RemovesTheFilesNamedAndPassesOverThoseNotThere)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    QStringList named;
    for (int i = 0; i < 2 * TreeRemoval::Threads + 1; ++i) {
        named << dir.filePath(QString(".title0-piece%1.dvdpart").arg(i));
        ASSERT_TRUE(writeBytes(named.last(), (i + 1) << 20));
    }
    ASSERT_TRUE(writeBytes(dir.filePath("kept.data"), 10));
    ASSERT_TRUE(QFile::link(dir.filePath("kept.data"), dir.filePath("link")));
    TreeRemoval::removeFiles(named + QStringList{dir.filePath("link"), dir.filePath("gone")});
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"kept.data"});
}

// A file of gigabytes' name goes at once; its room is freed by its close,
// which follows on its own thread, never left undone.
TEST(TreeRemoval, ALargeFilesNameGoesAtOnceAndItsHoldIsLetGo)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString tree = dir.filePath("dvdmedia");
    ASSERT_TRUE(writeBytes(tree + "/VIDEO_TS/VTS_01_1.VOB", qint64(1) << 30));  // sparse
    ASSERT_TRUE(writeBytes(dir.filePath("image/dvd.iso"), qint64(200) << 20));
    EXPECT_TRUE(TreeRemoval::removeAll({tree, dir.filePath("image")}));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("image")));
    QElapsedTimer waited;
    waited.start();
    while (!heldRemovedFiles(dir.path()).isEmpty() && waited.elapsed() < 10000) {
        QThread::msleep(10);
    }
    EXPECT_EQ(heldRemovedFiles(dir.path()), QStringList());
}
