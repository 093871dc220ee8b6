/*
 * Runs one test of this same executable again as a child process, under a wrapper program
 * (setpriv, env, unshare, prlimit) and with a changed environment, and expects the child to report
 * that one test passed. Each rerun function starts from the system environment, adds its own
 * variables and hands the result to runChild. The matching is…Child functions let the child see,
 * by the variable its parent set, which conditions it runs under. The remaining helpers cap the
 * address space or mount tmpfs volumes; when the system refuses, they record a gtest failure and
 * return false.
 */
#include "ChildTestRun.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "TestSupport.h"

namespace testsupport {

namespace {

const char* const OwnMountsVariable = "BRISANE_TEST_OWN_MOUNTS";
const char* const MemoryLimitVariable = "BRISANE_TEST_MEMORY_LIMIT";
const char* const NoLocksVariable = "BRISANE_TEST_NO_LOCKS";

// Runs `program arguments… <this executable> --gtest_filter=test` and
// expects that one test to pass.
void runChild(const QString& program, QStringList arguments, const QString& test,
              const QProcessEnvironment& environment, int seconds = 300)
{
    // The child's own path and the filter go after the wrapper's arguments, so the wrapper runs
    // this executable with only `test` selected.
    arguments << QCoreApplication::applicationFilePath() << "--gtest_filter=" + test;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    ASSERT_TRUE(child.waitForStarted()) << qPrintable(program) << " (util-linux) is needed";
    // On timeout the child is killed and waited for, so no process is left behind; FAIL then
    // returns from this function.
    if (!child.waitForFinished(seconds * 1000)) {
        child.kill();
        child.waitForFinished();
        FAIL() << qPrintable(test) << " did not end in " << seconds << " s:\n"
               << child.readAll().toStdString();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 alone would also hold if the filter matched no test; the summary line
    // shows that exactly one test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace

void rerunUnprivileged(const QString& test, const QMap<QString, QString>& variables)
{
    QTemporaryDir scratch = makeTempDir();
    ASSERT_TRUE(scratch.isValid());
    const QString home = scratch.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    const uid_t nobody = 65534;
    // The scratch folder is made 0755 and the home folder is handed to uid 65534, so the
    // unprivileged child can enter the scratch folder and write in its home; chown needs
    // privilege, so the parent must be able to change owners.
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), nobody, nobody), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Temporary files and HOME point into the new home, where the child can write.
    for (const char* name : {"BRISANE_TEST_TMP", "HOME", "TMPDIR"}) {
        environment.insert(name, home);
    }
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        environment.remove(name);
    }
    // The caller's variables go in last, so they override the ones set above.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        environment.insert(it.key(), it.value());
    }
    runChild("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups"}, test, environment);
}

void rerunWithVariables(const QString& test, const QMap<QString, QString>& variables, int seconds)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        environment.insert(it.key(), it.value());
    }
    runChild("env", {}, test, environment, seconds);
}

bool refuseNewThreads(qint64 roomBytes)
{
    QFile status("/proc/self/statm");
    if (!status.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the process's size cannot be read";
        return false;
    }
    // The first field of statm is the program's size in pages; for example, 50000 pages × 4096
    // gives 204800000 bytes.
    const qint64 held = status.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
    // Threads started without a size of their own (std::thread, QThread,
    // FFmpeg's) take the default.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Default stacks four times the room ask for more than the limit below leaves: with 1 MiB of
    // room, each new stack wants 4 MiB, so creating the thread fails.
    const int sized = pthread_attr_setstacksize(&attributes, static_cast<size_t>(roomBytes) * 4);
    // set holds the first error number, from either call.
    const int set = sized == 0 ? pthread_setattr_default_np(&attributes) : sized;
    pthread_attr_destroy(&attributes);
    const rlim_t limit = static_cast<rlim_t>(held + roomBytes);
    // Soft and hard limits are equal, so the process cannot raise its limit back.
    const rlimit bounds{limit, limit};
    if (held <= 0 || set != 0 || ::setrlimit(RLIMIT_AS, &bounds) != 0) {
        ADD_FAILURE() << "new threads cannot be refused: " << std::strerror(set ? set : errno);
        return false;
    }
    return true;
}

void rerunWithOwnMounts(const QString& test)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(OwnMountsVariable, "1");
    // A private mount namespace keeps the child's mounts from reaching the host.
    QStringList arguments{"--mount", "--propagation", "private"};
    if (::geteuid() != 0) {
        // Without root, a user namespace that maps the caller to root gives the child the right to
        // mount; the two prepends put --user first.
        arguments.prepend("--map-root-user");
        arguments.prepend("--user");
    }
    runChild("unshare", arguments, test, environment);
}

bool isOwnMountsChild()
{
    return qEnvironmentVariableIsSet(OwnMountsVariable);
}

void rerunWithMemoryLimit(const QString& test, qint64 bytes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(MemoryLimitVariable, QString::number(bytes));
    // prlimit caps the child's address space at `bytes`; the variable tells the child that it is
    // the limited run.
    runChild("prlimit", {"--as=" + QString::number(bytes)}, test, environment);
}

bool isMemoryLimitedChild()
{
    return qEnvironmentVariableIsSet(MemoryLimitVariable);
}

QProcessEnvironment shimmedVolumes(const ShimmedVolumes& volumes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each flag is set only when asked, so an absent variable leaves that behaviour unchanged;
    // each gate is passed together with its suffix or rename list.
    environment.insert("LD_PRELOAD", BRISANE_VOLUME_SHIM_LIBRARY);
    if (volumes.refuseLocks) {
        environment.insert("BRISANE_SHIM_REFUSE_LOCKS", "1");
    }
    if (!volumes.lockGate.isEmpty()) {
        environment.insert("BRISANE_SHIM_LOCK_GATE", volumes.lockGate);
        environment.insert("BRISANE_SHIM_GATED_SUFFIX", volumes.gatedSuffix);
    }
    if (volumes.noHardLinks) {
        environment.insert("BRISANE_SHIM_NO_HARD_LINKS", "1");
    }
    if (volumes.noExchange) {
        environment.insert("BRISANE_SHIM_NO_EXCHANGE", "1");
    }
    if (!volumes.failingRenames.isEmpty()) {
        environment.insert("BRISANE_SHIM_FAILING_RENAMES", volumes.failingRenames);
    }
    if (!volumes.renameGate.isEmpty()) {
        environment.insert("BRISANE_SHIM_RENAME_GATE", volumes.renameGate);
        environment.insert("BRISANE_SHIM_GATED_RENAMES", volumes.gatedRenames);
    }
    return environment;
}

void rerunOnShimmedVolumes(const QString& test, const ShimmedVolumes& volumes,
                           const QMap<QString, QString>& variables)
{
    QProcessEnvironment environment = shimmedVolumes(volumes);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        environment.insert(it.key(), it.value());
    }
    runChild("env", {}, test, environment);
}

void rerunWithoutLocks(const QString& test, bool noHardLinks)
{
    ShimmedVolumes volumes;
    volumes.refuseLocks = true;
    volumes.noHardLinks = noHardLinks;
    QProcessEnvironment environment = shimmedVolumes(volumes);
    environment.insert(NoLocksVariable, "1");
    runChild("env", {}, test, environment);
}

bool isNoLocksChild()
{
    return qEnvironmentVariableIsSet(NoLocksVariable);
}

bool mountSmallTmpfs(const QString& path, qint64 bytes)
{
    // The size option caps the tmpfs in bytes, so writes beyond it fail.
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) !=
        0) {
        ADD_FAILURE() << "cannot mount a tmpfs at " << qPrintable(path) << ": "
                      << std::strerror(errno);
        return false;
    }
    return true;
}

bool mountReadOnlyTmpfs(const QString& path)
{
    // MS_RDONLY makes every write attempt under `path` fail.
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_RDONLY, "size=1m") != 0) {
        ADD_FAILURE() << "cannot mount a read-only tmpfs at " << qPrintable(path) << ": "
                      << std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace testsupport
