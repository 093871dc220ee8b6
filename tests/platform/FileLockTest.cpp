// A lock file is held by one holder at a time, opened without following a
// link or blocking on what is at its name, and only its holder's own file
// is removed; where the file system offers no locks the holder goes on,
// told so.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ChildTestRun.h"
#include "TestSupport.h"
#include "platform/FileLock.h"

namespace {

using State = FileLock::State;

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileLockTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir = testsupport::makeTempDir();
};

}  // namespace

// One holder at a time, exclusive or shared; once the holder removed its
// file, the next one holds a new file at the name.
TEST_F(FileLockTest, OneHolderAtATime)
{
    const QString lockPath = path("a.lock");
    FileLock first = FileLock::take(lockPath);
    ASSERT_EQ(first.state(), State::Held) << qPrintable(first.reason());
    EXPECT_TRUE(QFileInfo(lockPath).isFile());

    FileLock second = FileLock::take(lockPath);
    EXPECT_EQ(second.state(), State::Busy);
    EXPECT_FALSE(second.mayProceed());
    EXPECT_GE(second.file(), 0) << "a busy file stays open to be read";
    EXPECT_EQ(FileLock::take(lockPath, FileLock::Open::Existing, FileLock::Kind::Shared).state(),
              State::Busy);
    second.release();

    first.remove();
    EXPECT_FALSE(QFileInfo::exists(lockPath));
    EXPECT_EQ(FileLock::take(lockPath, FileLock::Open::Existing).state(), State::Missing);

    FileLock sharedA = FileLock::take(lockPath, FileLock::Open::Create, FileLock::Kind::Shared);
    FileLock sharedB = FileLock::take(lockPath, FileLock::Open::Existing, FileLock::Kind::Shared);
    EXPECT_EQ(sharedA.state(), State::Held);
    EXPECT_EQ(sharedB.state(), State::Held);
    EXPECT_EQ(FileLock::take(lockPath).state(), State::Busy);
    EXPECT_EQ(FileLock::take(lockPath, FileLock::Open::CreateNew).error(), EEXIST);
}

// Whatever else is at the name is no lock file: it fails at once, without
// waiting on a pipe, locking what a link leads to, or changing anything.
TEST_F(FileLockTest, WhatIsNoLockFileFailsAtOnceAndIsLeftAlone)
{
    ASSERT_TRUE(writeFile(path("target"), "kept"));
    ASSERT_EQ(::symlink(QFile::encodeName(path("target")).constData(),
                        QFile::encodeName(path("link.lock")).constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.lock")).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.lock")));
    for (const char* name : {"link.lock", "pipe.lock", "folder.lock"}) {
        for (const FileLock::Open open : {FileLock::Open::Create, FileLock::Open::Existing}) {
            SCOPED_TRACE(name);
            FileLock lock = FileLock::take(path(name), open);
            EXPECT_EQ(lock.state(), State::Failed);
            EXPECT_FALSE(lock.reason().isEmpty());
            EXPECT_EQ(lock.file(), -1);
            lock.remove();
        }
    }
    EXPECT_TRUE(QFileInfo(path("link.lock")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("folder.lock")).isDir());
    EXPECT_EQ(readAll(path("target")), "kept");
    EXPECT_EQ(FileLock::take(path("target")).state(), State::Held)
        << "the link's target was never locked";
}

// A holder whose file was replaced at its name removes nothing: the name is
// another's now. A lock file made whole under another name appears at its
// own with the lock held.
TEST_F(FileLockTest, OnlyTheHoldersOwnFileIsRemoved)
{
    const QString lockPath = path("b.lock");
    FileLock held = FileLock::take(lockPath);
    ASSERT_TRUE(held.isHeld());
    ASSERT_TRUE(writeFile(path("other"), "another's"));
    ASSERT_TRUE(QFile::remove(lockPath));
    ASSERT_TRUE(QFile::rename(path("other"), lockPath));
    EXPECT_FALSE(FileLock::names(lockPath, held.file()));
    held.remove();
    EXPECT_EQ(readAll(lockPath), "another's");
    EXPECT_EQ(FileLock::take(lockPath).state(), State::Held) << "its lock went with it";

    FileLock made = FileLock::take(path("c.new"), FileLock::Open::CreateNew);
    ASSERT_TRUE(made.isHeld());
    EXPECT_EQ(made.moveTo(lockPath), EEXIST);
    EXPECT_EQ(made.moveTo(path("c.lock")), 0);
    EXPECT_FALSE(QFileInfo::exists(path("c.new")));
    EXPECT_EQ(made.path(), path("c.lock"));
    EXPECT_EQ(FileLock::take(path("c.lock")).state(), State::Busy);
    made.remove();
    EXPECT_FALSE(QFileInfo::exists(path("c.lock")));
}

// Where the file system refuses locks (ENOLCK, as on a network share whose
// lock manager is away; here a preloaded library makes it so), the holder
// may go on with its file open and unlocked, and is told why.
TEST_F(FileLockTest, WhereNoLocksAreOfferedTheHolderGoesOnUnlocked)
{
    if (!testsupport::isNoLocksChild()) {
        testsupport::rerunWithoutLocks(
            "FileLockTest.WhereNoLocksAreOfferedTheHolderGoesOnUnlocked");
        return;
    }
    const QString lockPath = path("d.lock");
    for (int holder = 0; holder < 2; ++holder) {
        FileLock lock = FileLock::take(lockPath);
        EXPECT_EQ(lock.state(), State::Unsupported);
        EXPECT_TRUE(lock.mayProceed());
        EXPECT_EQ(lock.error(), ENOLCK);
        EXPECT_FALSE(lock.reason().isEmpty());
        EXPECT_GE(lock.file(), 0);
        EXPECT_EQ(FileLock::lock(lock.file()), State::Unsupported);
    }
    EXPECT_TRUE(QFileInfo(lockPath).isFile());
}
