// Two copies open one project at the same moment on a stick, where the
// open mark is made in place (no hard links): the copy whose new mark
// another took for a dead copy's, between its making and its locking, sees
// that copy's mark and names it; never do both hold the mark. A mark an
// open killed while writing it left goes at the next open.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "ChildTestRun.h"
#include "TestSupport.h"
#include "platform/FileLock.h"
#include "storage/ProjectLock.h"

namespace {

const char* const ClaimVariable = "BRISANE_TEST_CLAIM_PROJECT";

// In the child: claims the project, says who holds it ("@owner 0": this
// copy), and keeps its mark until its input ends.
void claimAndHold(const QString& folder)
{
    ProjectLock lock;
    const std::optional<ProjectLock::Owner> owner = lock.claim(folder);
    std::printf("@owner %lld\n", owner ? static_cast<long long>(owner->pid) : 0LL);
    std::fflush(stdout);
    char line[8];
    (void)!std::fgets(line, sizeof line, stdin);
}

}  // namespace

TEST(ProjectLockTest, TwoCopiesOpeningAtOnceOnAStickNeverBothHoldTheMark)
{
    if (qEnvironmentVariableIsSet(ClaimVariable)) {
        claimAndHold(qEnvironmentVariable(ClaimVariable));
        return;
    }
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString folder = dir.filePath("Stick.brisane");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString mark = ProjectLock::lockPathFor(folder);
    const QString gate = dir.filePath("gate");

    // The other copy makes its mark in place and stops before it locks it.
    QProcess other;
    testsupport::ShimmedVolumes volumes;
    volumes.lockGate = gate;
    volumes.gatedSuffix = "#";
    volumes.noHardLinks = true;
    QProcessEnvironment environment = testsupport::shimmedVolumes(volumes);
    environment.insert(ClaimVariable, folder);
    other.setProcessEnvironment(environment);
    other.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=ProjectLockTest.TwoCopiesOpeningAtOnceOnAStickNeverBothHoldTheMark"});
    ASSERT_TRUE(other.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 60000);

    // This copy finds an empty mark nobody holds, takes it over, and holds
    // its own; then the other goes on.
    ProjectLock here;
    EXPECT_FALSE(here.claim(folder)) << "nobody held the project yet";
    ASSERT_TRUE(QFile(gate).open(QIODevice::WriteOnly));
    QByteArray output;
    while (!output.contains("@owner ") && other.state() == QProcess::Running) {
        other.waitForReadyRead(1000);
        output += other.readAllStandardOutput();
    }
    EXPECT_TRUE(output.contains("@owner " + QByteArray::number(QCoreApplication::applicationPid())))
        << "the other copy believes it holds the mark too:\n"
        << output.toStdString();
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(60000));
}

// An open killed while it writes its mark (here strace kills it at the
// mark's write) leaves nothing that stays: the next open takes that mark
// over, and removes the half-made marks earlier versions left under their
// temporary names, but one another open still writes (held locked).
TEST(ProjectLockTest, AMarkAKilledOpenLeftHalfMadeGoesAtTheNextOpen)
{
    QTemporaryDir dir = testsupport::makeTempDir();
    const QString folder = dir.filePath("Cut.brisane");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString mark = ProjectLock::lockPathFor(folder);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ClaimVariable, folder);
    child.setProcessEnvironment(environment);
    child.start(
        "strace",
        {"-f", "-qq", "-o", "/dev/null", "-P", mark, "-e", "trace=write", "-e",
         "inject=write:error=EIO:signal=SIGKILL:when=1", QCoreApplication::applicationFilePath(),
         "--gtest_filter=ProjectLockTest.TwoCopiesOpeningAtOnceOnAStickNeverBothHoldTheMark"});
    ASSERT_TRUE(child.waitForStarted()) << "strace is needed";
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_TRUE(QFileInfo(mark).isFile()) << "the open was not cut while it wrote its mark";
    EXPECT_EQ(QFileInfo(mark).size(), 0);
    QFile earlier(dir.filePath(".~lock.new-k3j2"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    const QString writing = dir.filePath(".~lock.new-writing");
    FileLock other = FileLock::take(writing, FileLock::Open::CreateNew);
    ASSERT_TRUE(other.isHeld());

    ProjectLock lock;
    EXPECT_FALSE(lock.claim(folder));
    EXPECT_EQ(lock.folder(), folder);
    EXPECT_GT(QFileInfo(mark).size(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList({".~lock.new-*"}, QDir::Files | QDir::Hidden),
              QStringList{".~lock.new-writing"});
}
