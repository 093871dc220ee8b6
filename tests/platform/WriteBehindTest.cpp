// A file followed while it is written goes to the disk right behind its
// writer: no more than a few steps of it stay in memory, nothing of it is
// changed, and finish tells it is all on the disk. Whatever else is at the
// path (nothing, a named pipe) is left alone.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "TestSupport.h"
#include "platform/WriteBehind.h"

namespace {

// A megabyte of words that tell where they are in the file.
QByteArray megabyte(qint64 index, quint32 seed)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(block.data());
    for (qint64 i = 0; i < block.size() / 4; ++i) {
        words[i] = quint32(index * (block.size() / 4) + i) ^ seed;
    }
    return block;
}

}  // namespace

TEST(WriteBehind, AFollowedFileGoesToTheDiskBehindItsWriterUnchanged)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.filePath("dvd.iso");
    // A stale image of an earlier run is there first, and is written over.
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(stale.write(megabyte(i, 0xdeadbeef)), 1 << 20);
        }
    }

    WriteBehind behind(path);
    behind.start();
    constexpr int Megabytes = 7 * int(WriteBehind::Step >> 20) + 5;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    qint64 mostKept = 0;
    for (int i = 0; i < Megabytes; ++i) {
        ASSERT_EQ(file.write(megabyte(i, 0x5a5a5a5a)), 1 << 20);
        ASSERT_TRUE(file.flush());
        if ((qint64(i + 1) << 20) % WriteBehind::Step != 0) {
            continue;
        }
        // The disk takes its time: what it has is let go of soon after.
        QElapsedTimer waited;
        waited.start();
        qint64 kept = testsupport::residentBytes(path);
        while (kept > 4 * WriteBehind::Step && waited.elapsed() < 10000) {
            QThread::msleep(20);
            kept = testsupport::residentBytes(path);
        }
        mostKept = std::max(mostKept, kept);
    }
    file.close();
    EXPECT_GE(mostKept, 0);
    EXPECT_LE(mostKept, 4 * WriteBehind::Step) << "the file stayed in memory as it was written";

    EXPECT_TRUE(behind.finish()) << behind.error().toStdString();
    EXPECT_TRUE(behind.error().isEmpty());
    EXPECT_EQ(testsupport::residentBytes(path), 0);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_EQ(written.size(), qint64(Megabytes) << 20);
    for (int i = 0; i < Megabytes; ++i) {
        ASSERT_EQ(written.read(1 << 20), megabyte(i, 0x5a5a5a5a)) << "megabyte " << i;
    }
}

// A writer that removes the stale file and makes a new one of the name:
// what finish waits for is the new file, which then holds no memory.
TEST(WriteBehind, AFileReplacedUnderItsNameIsTheOneFinished)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString path = dir.filePath("dvd.iso");
    ASSERT_TRUE(testsupport::overwriteWithGarbage(path, 1 << 20));
    WriteBehind behind(path);
    behind.start();
    QThread::msleep(3 * WriteBehind::PollMilliseconds);
    ASSERT_TRUE(QFile::remove(path));
    {
        QFile replaced(path);
        ASSERT_TRUE(replaced.open(QIODevice::WriteOnly));
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(replaced.write(megabyte(i, 0x0f0f0f0f)), 1 << 20);
        }
    }
    EXPECT_GT(testsupport::residentBytes(path), 0);
    EXPECT_TRUE(behind.finish()) << behind.error().toStdString();
    EXPECT_EQ(testsupport::residentBytes(path), 0);
}

TEST(WriteBehind, WhatIsNoFileAtThePathIsLeftAlone)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString pipe = dir.filePath("pipe.iso");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"nothing", dir.filePath("missing.iso")},
        {"a named pipe no one writes", pipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBehind behind(c.path);
        behind.start();
        QThread::msleep(3 * WriteBehind::PollMilliseconds);
        QElapsedTimer finishing;
        finishing.start();
        EXPECT_TRUE(behind.finish());
        // It never waits for a writer that does not come: a hang, not a
        // slow machine, is what this bound catches.
        EXPECT_LT(finishing.elapsed(), 20000);
        EXPECT_TRUE(behind.error().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.iso")));
}
