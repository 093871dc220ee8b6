#include "common/FileManagerExtention.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtDebug>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/FileLock.h"
#include "platform/TreeRemoval.h"

namespace {

// The longest template the unique-file call takes, in UTF-8 bytes.
constexpr qsizetype maxTemplateBytes = 2047;
// mkstemps replaces six placeholders; the names carry eight random characters.
constexpr int placeholderCount = 8;
constexpr int mkstempsPlaceholders = 6;
// How long a copy waits, at most, while another removes the root of an
// ended copy that had its id: rounds of RootLockWait.
constexpr int RootLockRounds = 300;
constexpr std::chrono::milliseconds RootLockWait(50);

struct TempRootState {
    QMutex mutex;
    std::unique_ptr<QLockFile> lock;
    bool ownRoot = false;  // another instance holds the shared root
    FileLock ownRootLock;  // the locked file beside a root of its own
};

TempRootState& tempRootState()
{
    static TempRootState state;
    return state;
}

QString sharedTempRoot()
{
    return QDir::tempPath() + QLatin1Char('/') + FileManagerExtention::bundleIdentifier() +
           QLatin1Char('-') + QString::number(getuid());
}

// Anything at the path, a dangling symbolic link included.
bool existsAtPath(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Removes a file, a link (never what it points to) or a folder with
// everything in it. Errors are ignored.
void removeItemAtPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        TreeRemoval::removeRecursively(path);
    } else if (existsAtPath(path)) {
        QFile::remove(path);
    }
}

// Whether a process of that id is running (or may be: one of another user
// that cannot be signalled counts as running).
bool isProcessRunning(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

QString ownRootOf(qint64 pid)
{
    return sharedTempRoot() + QLatin1Char('-') + QString::number(pid);
}

// The file beside a root of its own that its copy holds locked while it
// runs; the lock goes with the process, however it ends.
QString rootLockPath(const QString& root)
{
    return root + QStringLiteral(".lock");
}

// Takes the lock of this copy's own root: a file of this user's, held until
// releaseTempRoot or the process's end. While another copy holds it, that
// copy is removing the root of an ended copy that had this id: its removal
// is waited for. Where no locks are to be had the file goes (a file nobody
// can lock would pass for an ended copy's) and the root is judged by this
// process's id, as before locks.
FileLock lockOwnRoot(const QString& root)
{
    const QString path = rootLockPath(root);
    FileLock lock;
    for (int round = 0; round < RootLockRounds; ++round) {
        lock = FileLock::take(path, FileLock::Open::Create, FileLock::Kind::Exclusive, 0600);
        if (lock.state() != FileLock::State::Busy) {
            break;
        }
        lock.release();
        std::this_thread::sleep_for(RootLockWait);
    }
    if (lock.isHeld()) {
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        // The lock marks the owner; the number is only for a person looking.
        if (::ftruncate(lock.file(), 0) != 0 ||
            ::write(lock.file(), pid.constData(), static_cast<size_t>(pid.size())) != pid.size()) {
            qWarning("Cannot note this process in %s", qPrintable(path));
        }
        return lock;
    }
    if (lock.state() == FileLock::State::Unsupported) {
        lock.remove();
    }
    qWarning("Cannot lock the temporary folder %s: %s", qPrintable(root),
             qPrintable(lock.reason()));
    return {};
}

// Removes a root of this user's (a real folder, never a link); errors are
// ignored.
void removeOwnedRoot(const QString& root)
{
    struct stat st {};
    if (lstat(QFile::encodeName(root).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == getuid()) {
        TreeRemoval::removeRecursively(root);
    }
}

// How the root of another copy is judged.
enum class RootOwner { Running, Ended };

// A root is its copy's while its lock file ("<root>.lock") is locked. One
// nobody holds is an ended copy's; a root without one (made by an older
// version, or where no locks are to be had), when no process has its id.
// Either way the lock is taken here first and kept (`held`, to remove once
// the root is gone), so that a new copy given that id waits for the removal
// before it uses the root. A lock file of another user's, or no regular
// file, leaves the root to be judged by its id.
RootOwner ownerOf(const QString& root, qint64 pid, FileLock* held)
{
    const QString path = rootLockPath(root);
    FileLock lock = FileLock::take(path, FileLock::Open::Existing);
    struct stat status {};
    const bool ours =
        lock.isHeld() && ::fstat(lock.file(), &status) == 0 && status.st_uid == getuid();
    if (lock.state() == FileLock::State::Busy ||
        (lock.state() == FileLock::State::Failed && lock.error() != ELOOP &&
         lock.error() != EISDIR && lock.error() != EINVAL)) {
        return RootOwner::Running;  // held, or not to be judged: left alone
    }
    if (ours) {
        *held = std::move(lock);
        return RootOwner::Ended;
    }
    if (lock.state() == FileLock::State::Missing) {
        lock = FileLock::take(path, FileLock::Open::CreateNew, FileLock::Kind::Exclusive, 0600);
        if (!lock.isHeld()) {
            // A copy given this id made it first; or no locks are offered.
            if (lock.state() == FileLock::State::Unsupported) {
                lock.remove();
            }
            return lock.state() == FileLock::State::Unsupported && !isProcessRunning(pid)
                       ? RootOwner::Ended
                       : RootOwner::Running;
        }
    } else {
        lock.release();
    }
    if (isProcessRunning(pid)) {
        if (lock.isHeld()) {
            lock.remove();
        }
        return RootOwner::Running;
    }
    *held = std::move(lock);
    return RootOwner::Ended;
}

// Removes the roots of this user's other copies that are no longer running
// ("<shared root>-<pid>"): a copy that crashed or was killed never removed
// its own. A root is judged by its lock (ownerOf), so that a root stays
// exactly while its copy runs, whatever process has its id now. A folder of
// another user or a link is left alone.
void removeRootsOfEndedCopies()
{
    const QString shared = sharedTempRoot();
    const QFileInfo sharedInfo(shared);
    const QString prefix = sharedInfo.fileName() + QLatin1Char('-');
    const QString lockSuffix = QStringLiteral(".lock");
    const QStringList names =
        QDir(sharedInfo.absolutePath())
            .entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Files | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
    QList<qint64> pids;
    for (QString name : names) {
        if (name.endsWith(lockSuffix)) {
            name.chop(lockSuffix.size());
        }
        bool isNumber = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&isNumber);
        if (isNumber && pid > 0 && pid != QCoreApplication::applicationPid() &&
            !pids.contains(pid)) {
            pids.append(pid);
        }
    }
    for (const qint64 pid : pids) {
        const QString root = ownRootOf(pid);
        FileLock held;
        if (ownerOf(root, pid, &held) == RootOwner::Ended) {
            // Removed while locked: the copy that takes this id next locks
            // the file only once it is gone.
            removeOwnedRoot(root);
            held.remove();
        }
    }
}

// Makes the temporary root (mode 0700) when missing and refuses one that is
// not a real folder of this user, so nothing is written where someone else
// could read or redirect it.
bool ensureTempRoot(const QString& root)
{
    const QByteArray native = QFile::encodeName(root);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0) {
        QDir().mkpath(QFileInfo(root).absolutePath());
        if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            qWarning("Cannot create the temporary folder %s: %s", native.constData(),
                     std::strerror(errno));
            return false;
        }
        if (lstat(native.constData(), &st) != 0) {
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        qWarning("The temporary folder %s is not a folder of this user", native.constData());
        return false;
    }
    if ((st.st_mode & 0777) != 0700) {
        chmod(native.constData(), 0700);
    }
    return true;
}

// The user's folder of that kind + the bundle identifier, created, links
// resolved.
QString userFolder(QStandardPaths::StandardLocation kind)
{
    const QString path = QStandardPaths::writableLocation(kind) + QLatin1Char('/') +
                         FileManagerExtention::bundleIdentifier();
    FileManagerExtention::createDirectoryAtPathIfCan(path);
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

QString createdSubfolder(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    FileManagerExtention::createDirectoryAtPathIfCan(path);
    return path;
}

}  // namespace

QString FileManagerExtention::bundleIdentifier()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        name = QStringLiteral("Brisane");
    }
    return QStringLiteral("org.brisane.") + name;
}

bool FileManagerExtention::claimTempRoot()
{
    TempRootState& state = tempRootState();
    {
        QMutexLocker locker(&state.mutex);
        if (!state.lock) {
            QDir().mkpath(QDir::tempPath());
            auto lock = std::make_unique<QLockFile>(sharedTempRoot() + QStringLiteral(".lock"));
            // The lock is held for the whole run: only a dead holder makes it stale.
            lock->setStaleLockTime(0);
            if (lock->tryLock(0)) {
                state.lock = std::move(lock);
                state.ownRoot = false;
            } else {
                if (lock->error() != QLockFile::LockFailedError) {
                    qWarning("Cannot lock the temporary folder %s", qPrintable(sharedTempRoot()));
                }
                state.ownRoot = true;
                state.ownRootLock = lockOwnRoot(ownRootOf(QCoreApplication::applicationPid()));
            }
        }
    }
    removeTempFiles();
    removeRootsOfEndedCopies();
    QMutexLocker locker(&state.mutex);
    return !state.ownRoot;
}

void FileManagerExtention::releaseTempRoot()
{
    TempRootState& state = tempRootState();
    QMutexLocker locker(&state.mutex);
    if (state.ownRoot) {
        const QString root = ownRootOf(QCoreApplication::applicationPid());
        removeItemAtPath(root);
        state.ownRootLock.remove();
        state.ownRoot = false;
    }
    state.lock.reset();
}

QString FileManagerExtention::tempUsedFileDirectory()
{
    TempRootState& state = tempRootState();
    QMutexLocker locker(&state.mutex);
    return state.ownRoot ? ownRootOf(QCoreApplication::applicationPid()) : sharedTempRoot();
}

QString FileManagerExtention::tempFileDirectory(const QString& name)
{
    return tempUsedFileDirectory() + QLatin1Char('/') + name;
}

QString FileManagerExtention::tempFilePath(const QString& name, const QString& extension)
{
    if (!ensureTempRoot(tempUsedFileDirectory())) {
        return {};
    }
    const QString folder = tempFileDirectory(name);
    createDirectoryAtPathIfCan(folder);

    const QString suffix = QLatin1Char('.') + extension;
    QByteArray path = QFile::encodeName(folder + QLatin1Char('/') +
                                        QString(placeholderCount, QLatin1Char('X')) + suffix);
    if (path.size() > maxTemplateBytes) {
        qWarning("The temporary file path is too long (%lld bytes): %s",
                 static_cast<long long>(path.size()), path.constData());
        return {};
    }
    // mkstemps draws the last six characters; the first two are drawn here.
    const int suffixBytes = static_cast<int>(QFile::encodeName(suffix).size());
    const qsizetype first = path.size() - suffixBytes - placeholderCount;
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < placeholderCount - mkstempsPlaceholders; ++i) {
        path[first + i] = alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))];
    }
    const int fd = mkstemps(path.data(), suffixBytes);
    if (fd < 0) {
        qWarning("Cannot create a temporary file in %s: %s", qPrintable(folder),
                 std::strerror(errno));
        return {};
    }
    close(fd);
    return QFile::decodeName(path);
}

void FileManagerExtention::removeTempFiles()
{
    removeItemAtPath(tempUsedFileDirectory());
}

void FileManagerExtention::removeTempFile(const QString& name)
{
    removeItemAtPath(tempFileDirectory(name));
}

void FileManagerExtention::removeTempRootIfEmpty()
{
    // rmdir removes only an empty folder, never what a link points to.
    ::rmdir(QFile::encodeName(tempUsedFileDirectory()).constData());
}

bool FileManagerExtention::createDirectoryAtPathIfCan(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    if (!existsAtPath(path) && !QDir().mkpath(path)) {
        qWarning("Cannot create the folder %s", qPrintable(path));
    }
    return QFileInfo(path).isDir();
}

void FileManagerExtention::prepareForCreateFilePath(const QString& path)
{
    removeItemAtPath(path);
    createDirectoryAtPathIfCan(QFileInfo(path).absolutePath());
}

bool FileManagerExtention::isDirectoryAtPath(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool FileManagerExtention::isSymbolicLinkFileAtPath(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

QString FileManagerExtention::fullPathWithNumberIncreaseIfExist(const QString& path)
{
    QString extension = QFileInfo(path).suffix();
    QString base = path;
    if (extension.isEmpty()) {
        extension = QStringLiteral("mov");
    } else {
        base.chop(extension.size() + 1);
    }
    QString candidate = base + QLatin1Char('.') + extension;
    for (int number = 1; existsAtPath(candidate); ++number) {
        candidate = base + QString::number(number) + QLatin1Char('.') + extension;
    }
    return candidate;
}

QString FileManagerExtention::defaultOutputPath()
{
    return userFolder(QStandardPaths::MoviesLocation);
}

QString FileManagerExtention::defaultOutputVideoPath()
{
    return userFolder(QStandardPaths::MoviesLocation);
}

QString FileManagerExtention::defaultOutputMusicPath()
{
    return userFolder(QStandardPaths::MusicLocation);
}

QString FileManagerExtention::defaultOutputScreenshotPath()
{
    return userFolder(QStandardPaths::PicturesLocation);
}

QString FileManagerExtention::defaultSaveDocumentPath()
{
    return userFolder(QStandardPaths::MoviesLocation);
}

QString FileManagerExtention::defaultRecordPath()
{
    return defaultOutputPath() + QStringLiteral("/RecordWavePath.mov");
}

QString FileManagerExtention::projectPath()
{
    return createdSubfolder(defaultSaveDocumentPath(), QStringLiteral("project"));
}

QString FileManagerExtention::libraryPath()
{
    return createdSubfolder(defaultSaveDocumentPath(), QStringLiteral("library"));
}

QString FileManagerExtention::applicationSupportPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + bundleIdentifier();
}
