// The program's folders: temporary files, the per-user temporary root and
// its lock, folder creation, numbered names, and the user folders following
// the environment.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "UserFolders.h"
#include "common/FileManagerExtention.h"
#include "platform/FileLock.h"

namespace {

bool writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString uid()
{
    return QString::number(getuid());
}

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folders.isValid()); }

    testsupport::UserFolders folders;
};

TEST_F(FileManagerTest, createDirectoryLeavesAnythingThatExistsAlone)
{
    const QString file = folders.root() + "/taken";
    ASSERT_TRUE(writeFile(file, "keep"));
    EXPECT_FALSE(FileManagerExtention::createDirectoryAtPathIfCan(file));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");

    // A link to nowhere is something too: no folder appears at its target.
    const QString link = folders.root() + "/dangling";
    ASSERT_TRUE(QFile::link(folders.root() + "/nowhere", link));
    EXPECT_FALSE(FileManagerExtention::createDirectoryAtPathIfCan(link));
    EXPECT_FALSE(QFileInfo::exists(folders.root() + "/nowhere"));

    const QString nested = folders.root() + "/a/b/c";
    EXPECT_TRUE(FileManagerExtention::createDirectoryAtPathIfCan(nested));
    EXPECT_TRUE(FileManagerExtention::isDirectoryAtPath(nested));
    EXPECT_TRUE(FileManagerExtention::createDirectoryAtPathIfCan(nested));
    EXPECT_FALSE(FileManagerExtention::createDirectoryAtPathIfCan(QString()));
}

TEST_F(FileManagerTest, tempFilesAreDistinctEmptyAndKeepTheirExtension)
{
    const QString first = FileManagerExtention::tempFilePath("TmpDVDPath---Key", "dvdmedia");
    const QString second = FileManagerExtention::tempFilePath("TmpDVDPath---Key", "dvdmedia");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    const QRegularExpression name("^[A-Za-z0-9]{8}\\.dvdmedia$");
    for (const QString& path : {first, second}) {
        SCOPED_TRACE(path.toStdString());
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), FileManagerExtention::tempFileDirectory("TmpDVDPath---Key"));
        EXPECT_TRUE(name.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
        // mkstemps alone draws six; all eight are drawn, never left as 'X'.
        EXPECT_FALSE(info.fileName().startsWith("XX"));
    }

    // The root is this user's alone.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(FileManagerExtention::tempUsedFileDirectory()), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}

TEST_F(FileManagerTest, tempFilePathAnswersEmptyForATemplateOverTheLimit)
{
    // 9 folders of 120 two-byte characters: under 2047 characters, over 2047
    // bytes in UTF-8.
    QStringList parts;
    for (int i = 0; i < 9; ++i) {
        parts << QString(120, QChar(0x00e9));
    }
    const QString name = parts.join('/');
    const QString longTemplate = FileManagerExtention::tempFileDirectory(name) + "/XXXXXXXX.mov";
    ASSERT_LT(longTemplate.size(), 2047);
    ASSERT_GT(longTemplate.toUtf8().size(), 2047);
    EXPECT_TRUE(FileManagerExtention::tempFilePath(name, "mov").isEmpty());

    // A file that cannot be made (its folder is a file) gives no path either.
    ASSERT_FALSE(FileManagerExtention::tempFilePath("x", "txt").isEmpty());
    ASSERT_TRUE(writeFile(FileManagerExtention::tempFileDirectory("blocked")));
    EXPECT_TRUE(FileManagerExtention::tempFilePath("blocked", "txt").isEmpty());
}

TEST_F(FileManagerTest, aPlantedTemporaryRootIsNeitherUsedNorFollowed)
{
    const QString elsewhere = folders.root() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(writeFile(elsewhere + "/precious"));
    ASSERT_TRUE(QFile::link(elsewhere, FileManagerExtention::tempUsedFileDirectory()));

    EXPECT_TRUE(FileManagerExtention::tempFilePath("temp-photo", "dir").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/temp-photo"));

    FileManagerExtention::removeTempFiles();
    EXPECT_FALSE(QFileInfo(FileManagerExtention::tempUsedFileDirectory()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/precious"));
}

TEST_F(FileManagerTest, removingTemporaryFolders)
{
    const QString root = FileManagerExtention::tempUsedFileDirectory();
    ASSERT_FALSE(QFileInfo::exists(root));
    FileManagerExtention::removeTempFiles();
    FileManagerExtention::removeTempFile("missing");
    EXPECT_FALSE(QFileInfo::exists(root));

    const QString photo = FileManagerExtention::tempFilePath("temp-photo", "dir");
    const QString subtitle = FileManagerExtention::tempFilePath("open-Subtitle-Path", "srt");
    ASSERT_TRUE(QFileInfo::exists(photo));
    FileManagerExtention::removeTempFile("temp-photo");
    EXPECT_FALSE(QFileInfo::exists(FileManagerExtention::tempFileDirectory("temp-photo")));
    EXPECT_TRUE(QFileInfo::exists(subtitle));
    FileManagerExtention::removeTempFiles();
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST_F(FileManagerTest, numberedNames)
{
    const QString dir = folders.root() + "/out";
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_EQ(FileManagerExtention::fullPathWithNumberIncreaseIfExist(dir + "/b"), dir + "/b.mov");
    ASSERT_TRUE(writeFile(dir + "/b.mov"));
    EXPECT_EQ(FileManagerExtention::fullPathWithNumberIncreaseIfExist(dir + "/b"), dir + "/b1.mov");
    ASSERT_TRUE(writeFile(dir + "/b1.mov"));
    EXPECT_EQ(FileManagerExtention::fullPathWithNumberIncreaseIfExist(dir + "/b"), dir + "/b2.mov");

    EXPECT_EQ(FileManagerExtention::fullPathWithNumberIncreaseIfExist(dir + "/clip.mpg"),
              dir + "/clip.mpg");
    ASSERT_TRUE(QDir().mkpath(dir + "/clip.mpg"));
    ASSERT_TRUE(QFile::link(dir + "/nowhere", dir + "/clip1.mpg"));
    EXPECT_EQ(FileManagerExtention::fullPathWithNumberIncreaseIfExist(dir + "/clip.mpg"),
              dir + "/clip2.mpg");
    // Only the last extension counts; a dotted folder is no extension.
    EXPECT_EQ(FileManagerExtention::fullPathWithNumberIncreaseIfExist(dir + "/a.tar.gz"),
              dir + "/a.tar.gz");
    ASSERT_TRUE(QDir().mkpath(dir + "/v.d"));
    EXPECT_EQ(FileManagerExtention::fullPathWithNumberIncreaseIfExist(dir + "/v.d/b"),
              dir + "/v.d/b.mov");
}

TEST_F(FileManagerTest, pathsFollowTheEnvironment)
{
    const QString id = FileManagerExtention::bundleIdentifier();
    EXPECT_EQ(id, "org.brisane." + QCoreApplication::applicationName());

    EXPECT_EQ(FileManagerExtention::tempUsedFileDirectory(),
              folders.tmp() + "/" + id + "-" + uid());
    EXPECT_EQ(FileManagerExtention::tempFileDirectory("temp-photo"),
              folders.tmp() + "/" + id + "-" + uid() + "/temp-photo");
    EXPECT_EQ(FileManagerExtention::applicationSupportPath(), folders.dataHome() + "/" + id);
    EXPECT_FALSE(QFileInfo::exists(FileManagerExtention::applicationSupportPath()));

    const QString videos = FileManagerExtention::defaultOutputVideoPath();
    EXPECT_EQ(videos.toStdString(),
              QDir(folders.home() + "/Videos/" + id).canonicalPath().toStdString());
    EXPECT_TRUE(QFileInfo(videos).isDir());
    const QString music = FileManagerExtention::defaultOutputMusicPath();
    EXPECT_EQ(music.toStdString(),
              QDir(folders.home() + "/Music/" + id).canonicalPath().toStdString());
    const QString pictures = FileManagerExtention::defaultOutputScreenshotPath();
    EXPECT_EQ(pictures.toStdString(),
              QDir(folders.home() + "/Pictures/" + id).canonicalPath().toStdString());
    EXPECT_EQ(FileManagerExtention::defaultOutputPath(), videos);
    EXPECT_EQ(FileManagerExtention::defaultSaveDocumentPath(), videos);
    EXPECT_EQ(FileManagerExtention::defaultRecordPath(), videos + "/RecordWavePath.mov");
    EXPECT_EQ(FileManagerExtention::projectPath(), videos + "/project");
    EXPECT_TRUE(QFileInfo(videos + "/project").isDir());
    EXPECT_EQ(FileManagerExtention::libraryPath(), videos + "/library");

    // The user's own video folder, reached through a link, resolved.
    const QString films = folders.root() + "/disk/Filme";
    ASSERT_TRUE(QDir().mkpath(films));
    ASSERT_TRUE(QFile::link(films, folders.home() + "/Filme"));
    ASSERT_TRUE(
        writeFile(folders.configHome() + "/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"));
    EXPECT_EQ(FileManagerExtention::defaultOutputVideoPath().toStdString(),
              (QDir(films).canonicalPath() + "/" + id).toStdString());
    EXPECT_TRUE(FileManagerExtention::isSymbolicLinkFileAtPath(folders.home() + "/Filme"));
    EXPECT_FALSE(FileManagerExtention::isSymbolicLinkFileAtPath(films));
}

TEST_F(FileManagerTest, prepareForCreateFilePathClearsThePlace)
{
    const QString target = folders.root() + "/new/place/out.iso";
    FileManagerExtention::prepareForCreateFilePath(target);
    EXPECT_TRUE(QFileInfo(folders.root() + "/new/place").isDir());
    ASSERT_TRUE(QDir().mkpath(target + "/inner"));
    FileManagerExtention::prepareForCreateFilePath(target);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// ---------------------------------------------------------------------------
// Two instances: this test starts itself twice as child processes with a
// role. The first holds the shared root and keeps a work file there; the
// second starts while the first runs.

const char* const kRole = "BRISANE_TEMP_ROOT_ROLE";

void report(const QString& key, const QString& value)
{
    printf("@%s %s\n", qPrintable(key), qPrintable(value));
    fflush(stdout);
}

QString reported(const QByteArray& output, const QString& key)
{
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith("@" + key + " ")) {
            return text.mid(key.size() + 2).trimmed();
        }
    }
    return {};
}

void runFirstInstance()
{
    report("owns", FileManagerExtention::claimTempRoot() ? "yes" : "no");
    report("work", FileManagerExtention::tempFilePath("temp-photo", "dir"));
    char line[16];
    (void)!fgets(line, sizeof line, stdin);  // until the test lets it go
    FileManagerExtention::releaseTempRoot();
}

void runSecondInstance()
{
    report("owns", FileManagerExtention::claimTempRoot() ? "yes" : "no");
    report("root", FileManagerExtention::tempUsedFileDirectory());
    report("work", FileManagerExtention::tempFilePath("temp-photo", "dir"));
    FileManagerExtention::removeTempFiles();
    FileManagerExtention::tempFilePath("temp-photo", "dir");
    FileManagerExtention::releaseTempRoot();
}

// A copy that starts while another holds the shared root, keeps a work file
// in its own root and runs until the test lets it go (or kills it).
void runStayingInstance()
{
    report("owns", FileManagerExtention::claimTempRoot() ? "yes" : "no");
    report("root", FileManagerExtention::tempUsedFileDirectory());
    report("work", FileManagerExtention::tempFilePath("TmpDVDPath---Key", "dvdmedia"));
    char line[16];
    (void)!fgets(line, sizeof line, stdin);
    FileManagerExtention::releaseTempRoot();
}

// A copy given the id of an ended copy whose root another copy is removing
// at that moment (a `flock` that holds the root's lock while it removes the
// root and its lock file, as a launch does): it waits for the removal, then
// holds its own lock, and its work outlives the removal.
void runReusedIdInstance()
{
    const QString root = FileManagerExtention::tempUsedFileDirectory() + "-" +
                         QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(root);
    writeFile(root + "/ended-copy's-work");
    writeFile(root + ".lock");
    QProcess cleaner;
    cleaner.start("flock",
                  {root + ".lock", "sh", "-c", "sleep 1; rm -rf -- \"$0\" \"$0.lock\"", root});
    if (!cleaner.waitForStarted()) {
        report("error", "flock (util-linux) is needed");
        return;
    }
    while (FileLock::take(root + ".lock", FileLock::Open::Existing).state() !=
           FileLock::State::Busy) {
        QThread::msleep(10);
    }
    report("owns", FileManagerExtention::claimTempRoot() ? "yes" : "no");
    const QString work = FileManagerExtention::tempFilePath("TmpDVDPath---Key", "dvdmedia");
    cleaner.waitForFinished(30000);
    report("work", work);
    report("kept", QFileInfo::exists(work) ? "yes" : "no");
    report("locked",
           FileLock::take(root + ".lock", FileLock::Open::Existing).state() == FileLock::State::Busy
               ? "yes"
               : "no");
    FileManagerExtention::releaseTempRoot();
}

// In a child started by Instance: plays the role it was started in and
// answers true; in the test itself, false.
bool playedChildRole()
{
    const QString role = qEnvironmentVariable(kRole);
    if (role == "first") {
        runFirstInstance();
    } else if (role == "stays") {
        runStayingInstance();
    } else if (role == "second") {
        runSecondInstance();
    } else if (role == "reused") {
        runReusedIdInstance();
    } else {
        return false;
    }
    return true;
}

class Instance {
public:
    // Runs `test` of this executable again with the role.
    explicit Instance(
        const QString& role,
        const QString& test = "TempRootInstances.secondInstanceLeavesTheFirstOnesWorkIntact")
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kRole, role);
        process.setProcessEnvironment(environment);
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({"--gtest_filter=" + test});
        process.start();
    }
    // Waits until the child has reported `key`.
    QString waitFor(const QString& key)
    {
        for (int i = 0; i < 300 && reported(output, key).isEmpty(); ++i) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
        }
        return reported(output, key);
    }
    bool finish()
    {
        process.closeWriteChannel();
        const bool ended = process.waitForFinished(30000);
        output += process.readAllStandardOutput();
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QProcess process;
    QByteArray output;
};

TEST(TempRootInstances, secondInstanceLeavesTheFirstOnesWorkIntact)
{
    if (playedChildRole()) {
        return;
    }

    testsupport::UserFolders folders;
    ASSERT_TRUE(folders.isValid());
    const QString sharedRoot = FileManagerExtention::tempUsedFileDirectory();
    ASSERT_TRUE(QDir().mkpath(sharedRoot + "/left-over"));

    Instance first("first");
    EXPECT_EQ(first.waitFor("owns"), "yes");
    const QString firstWork = first.waitFor("work");
    ASSERT_TRUE(firstWork.startsWith(sharedRoot + "/temp-photo/")) << firstWork.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sharedRoot + "/left-over")) << "the owner wipes at launch";

    Instance second("second");
    EXPECT_TRUE(second.finish()) << second.output.toStdString();
    EXPECT_EQ(reported(second.output, "owns"), "no");
    const QString secondRoot = reported(second.output, "root");
    EXPECT_TRUE(secondRoot.startsWith(sharedRoot + "-")) << secondRoot.toStdString();
    EXPECT_TRUE(reported(second.output, "work").startsWith(secondRoot + "/temp-photo/"));
    EXPECT_FALSE(QFileInfo::exists(secondRoot)) << "its own root goes at quit";
    EXPECT_TRUE(QFileInfo::exists(firstWork));

    EXPECT_TRUE(first.finish()) << first.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(firstWork)) << "the owner's root stays at quit";

    // With the first gone, the next launch owns the root again and wipes it.
    Instance third("second");
    EXPECT_TRUE(third.finish());
    EXPECT_EQ(reported(third.output, "owns"), "yes");
    EXPECT_FALSE(QFileInfo::exists(firstWork));
}

// A copy that was killed leaves its own root behind; the next launch removes
// it, and leaves alone the root of a copy still running and a folder of
// another user's copy.
TEST(TempRootInstances, aLaunchRemovesTheRootsOfCopiesNoLongerRunning)
{
    const QString test = "TempRootInstances.aLaunchRemovesTheRootsOfCopiesNoLongerRunning";
    if (playedChildRole()) {
        return;
    }

    testsupport::UserFolders folders;
    ASSERT_TRUE(folders.isValid());
    const QString sharedRoot = FileManagerExtention::tempUsedFileDirectory();
    Instance first("first", test);
    ASSERT_EQ(first.waitFor("owns"), "yes");

    Instance killed("stays", test);
    const QString killedRoot = killed.waitFor("root");
    const QString killedWork = killed.waitFor("work");
    ASSERT_TRUE(killedWork.startsWith(killedRoot + "/")) << killedWork.toStdString();
    const qint64 killedPid = killed.process.processId();
    killed.process.kill();  // SIGKILL: it never lets go of its root
    ASSERT_TRUE(killed.process.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(killedWork));

    Instance running("stays", test);
    const QString runningWork = running.waitFor("work");
    ASSERT_FALSE(runningWork.isEmpty());
    // Another user's copy of the same id, no longer running, and a name
    // that is no copy's.
    const QString otherUsers =
        QStringLiteral("%1/%2-%3-%4")
            .arg(QFileInfo(sharedRoot).absolutePath(), FileManagerExtention::bundleIdentifier())
            .arg(getuid() + 1)
            .arg(killedPid);
    const QString notACopy = sharedRoot + "-notes";
    for (const QString& folder : {otherUsers, notACopy}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeFile(folder + "/kept"));
    }

    Instance launch("second", test);
    EXPECT_TRUE(launch.finish()) << launch.output.toStdString();
    EXPECT_EQ(reported(launch.output, "owns"), "no");
    EXPECT_FALSE(QFileInfo::exists(killedRoot)) << killedRoot.toStdString();
    EXPECT_TRUE(QFileInfo::exists(runningWork));
    EXPECT_TRUE(QFileInfo::exists(otherUsers + "/kept"));
    EXPECT_TRUE(QFileInfo::exists(notACopy + "/kept"));

    EXPECT_TRUE(running.finish()) << running.output.toStdString();
    EXPECT_TRUE(first.finish()) << first.output.toStdString();
}

// A root is its copy's while the copy holds its lock, whatever process has
// the copy's id. A killed copy's root is removed at the next launch also
// when its id now belongs to an unrelated program (a `sleep`; the root is
// renamed to its id, as a reused id leaves it); a running copy's root stays.
// A root an older version made (no lock file) is judged by its id.
TEST(TempRootInstances, aRootIsJudgedByItsOwnLockWhateverProcessHasItsIdNow)
{
    const QString test = "TempRootInstances.aRootIsJudgedByItsOwnLockWhateverProcessHasItsIdNow";
    if (playedChildRole()) {
        return;
    }

    testsupport::UserFolders folders;
    ASSERT_TRUE(folders.isValid());
    const QString sharedRoot = FileManagerExtention::tempUsedFileDirectory();
    Instance first("first", test);
    ASSERT_EQ(first.waitFor("owns"), "yes");

    Instance killed("stays", test);
    const QString killedRoot = killed.waitFor("root");
    ASSERT_FALSE(killed.waitFor("work").isEmpty());
    killed.process.kill();
    ASSERT_TRUE(killed.process.waitForFinished(30000));
    EXPECT_TRUE(QFileInfo(killedRoot + ".lock").isFile()) << "a copy's root has its lock beside it";

    // Unrelated programs that run on: one has the killed copy's id now.
    QProcess reusing;
    QProcess unrelated;
    for (QProcess* sleeper : {&reusing, &unrelated}) {
        sleeper->start("sleep", {"60"});
        ASSERT_TRUE(sleeper->waitForStarted());
    }
    const auto rootOf = [&](qint64 pid) { return sharedRoot + "-" + QString::number(pid); };
    const QString reused = rootOf(reusing.processId());
    ASSERT_TRUE(QDir().rename(killedRoot, reused));
    if (QFileInfo::exists(killedRoot + ".lock")) {
        ASSERT_TRUE(QFile::rename(killedRoot + ".lock", reused + ".lock"));
    }
    // Roots of an older version: one of an id that no process has (beyond
    // any pid_max), one of a running program's id.
    const QString oldEnded = rootOf(4194305);
    const QString oldRunning = rootOf(unrelated.processId());
    for (const QString& root : {oldEnded, oldRunning}) {
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(writeFile(root + "/work"));
    }

    Instance running("stays", test);
    const QString runningRoot = running.waitFor("root");
    const QString runningWork = running.waitFor("work");
    ASSERT_FALSE(runningWork.isEmpty());

    Instance launch("second", test);
    EXPECT_TRUE(launch.finish()) << launch.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(reused)) << "the killed copy's root goes";
    EXPECT_FALSE(QFileInfo::exists(reused + ".lock"));
    EXPECT_TRUE(QFileInfo::exists(runningWork)) << "a running copy's root stays";
    EXPECT_TRUE(QFileInfo::exists(runningRoot + ".lock"));
    EXPECT_FALSE(QFileInfo::exists(oldEnded));
    EXPECT_TRUE(QFileInfo::exists(oldRunning + "/work"));
    EXPECT_EQ(reusing.state(), QProcess::Running);

    EXPECT_TRUE(running.finish()) << running.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(runningRoot));
    EXPECT_FALSE(QFileInfo::exists(runningRoot + ".lock")) << "its lock goes at quit";
    EXPECT_TRUE(first.finish()) << first.output.toStdString();
    for (QProcess* sleeper : {&reusing, &unrelated}) {
        sleeper->kill();
        sleeper->waitForFinished();
    }
    QDir(oldRunning).removeRecursively();
}

TEST(TempRootInstances, aCopyGivenAnEndedCopysIdWaitsForItsRootsRemoval)
{
    const QString test = "TempRootInstances.aCopyGivenAnEndedCopysIdWaitsForItsRootsRemoval";
    if (playedChildRole()) {
        return;
    }

    testsupport::UserFolders folders;
    ASSERT_TRUE(folders.isValid());
    Instance first("first", test);
    ASSERT_EQ(first.waitFor("owns"), "yes");

    Instance reused("reused", test);
    EXPECT_TRUE(reused.finish()) << reused.output.toStdString();
    EXPECT_EQ(reported(reused.output, "error"), "");
    EXPECT_EQ(reported(reused.output, "owns"), "no");
    EXPECT_FALSE(reported(reused.output, "work").isEmpty()) << reused.output.toStdString();
    EXPECT_EQ(reported(reused.output, "kept"), "yes") << "its work was removed with the ended root";
    EXPECT_EQ(reported(reused.output, "locked"), "yes") << "it works in its root without its lock";
    EXPECT_TRUE(first.finish()) << first.output.toStdString();
}

}  // namespace
