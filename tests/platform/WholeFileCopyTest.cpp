// A file copied whole, or not at all: onto a volume that fills before the
// copy ends it fails as a full disk and leaves nothing at its name; with room
// the copy is the source byte for byte, with its permissions, and the
// volume takes it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ChildTestRun.h"
#include "TestSupport.h"
#include "platform/WholeFileCopy.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WholeFileCopy, CopiesWholeOrNothing)
{
    if (!testsupport::isOwnMountsChild()) {
        testsupport::rerunWithOwnMounts("WholeFileCopy.CopiesWholeOrNothing");
        return;
    }
    const QTemporaryDir dir = testsupport::makeTempDir();
    const QString source = dir.filePath("film.mov");
    QByteArray data(3 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 131 >> 7);
    }
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
    file.close();
    ASSERT_TRUE(
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    const QString small = dir.filePath("small");
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_TRUE(testsupport::mountSmallTmpfs(small, 1 << 20));
    const WholeFileCopy::Result full = WholeFileCopy::copy(source, small + "/film.mov");
    EXPECT_FALSE(full);
    EXPECT_TRUE(full.isDiskFull()) << qPrintable(full.reason);
    EXPECT_FALSE(QFileInfo::exists(small + "/film.mov"));

    const QString roomy = dir.filePath("copy.mov");
    const WholeFileCopy::Result copied = WholeFileCopy::copy(source, roomy);
    ASSERT_TRUE(copied) << qPrintable(copied.reason);
    EXPECT_TRUE(readAll(roomy) == data);
    EXPECT_EQ(QFileInfo(roomy).permissions(), QFileInfo(source).permissions());
    EXPECT_TRUE(WholeFileCopy::syncVolume(dir.path()));

    // Nothing is ever written over.
    EXPECT_FALSE(WholeFileCopy::copy(source, roomy));
    EXPECT_TRUE(readAll(roomy) == data);
}

// Only a regular file is copied: a named pipe or a folder at the source is
// refused at once (a pipe is never waited on) and nothing is left behind.
TEST(WholeFileCopy, RefusesWhatIsNoRegularFileWithoutWaiting)
{
    const QTemporaryDir dir = testsupport::makeTempDir();
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& source : {pipe, folder}) {
        SCOPED_TRACE(qPrintable(source));
        const QString target = dir.filePath("copy");
        const WholeFileCopy::Result copied = WholeFileCopy::copy(source, target);
        EXPECT_FALSE(copied);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

}  // namespace
