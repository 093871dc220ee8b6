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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/TreeRemoval.h"

namespace {

// The longest template the unique-file call takes, in UTF-8 bytes.
constexpr qsizetype maxTemplateBytes = 2047;
// mkstemps replaces six placeholders; the names carry eight random characters.
constexpr int placeholderCount = 8;
constexpr int mkstempsPlaceholders = 6;

struct TempRootState {
    QMutex mutex;
    std::unique_ptr<QLockFile> lock;
    bool ownRoot = false;  // another instance holds the shared root
    int ownRootLock = -1;  // the locked file beside a root of its own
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

// Takes the lock of this copy's own root: an open file of this user's, held
// with flock until releaseTempRoot or the process's end. -1 when it cannot
// be had (the root is then judged by this process's id, as before locks).
int lockOwnRoot(const QString& root)
{
    const QByteArray path = QFile::encodeName(rootLockPath(root));
    // A cleanup of another copy may remove a stale file of this name (one
    // of a dead copy that had this id) while this one opens it: the lock
    // counts only on the file still at the name.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int file = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file < 0) {
            break;
        }
        struct stat held {};
        struct stat named {};
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(file);
            if (error != EWOULDBLOCK) {
                // A file nobody can lock would pass for an ended copy's.
                ::unlink(path.constData());
            }
            errno = error;
            break;
        }
        if (::fstat(file, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
            // The lock marks the owner; the number is only for a person looking.
            if (::ftruncate(file, 0) != 0 ||
                ::write(file, pid.constData(), static_cast<size_t>(pid.size())) != pid.size()) {
                qWarning("Cannot note this process in %s", path.constData());
            }
            return file;
        }
        ::close(file);
    }
    qWarning("Cannot lock the temporary folder %s: %s", qPrintable(root), std::strerror(errno));
    return -1;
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
enum class RootOwner { Running, Ended, Unlocked };

// A root with a lock file is its copy's while that file is locked. Taking
// the lock of an ended copy's root keeps it until the root and the file are
// gone (`held`, to close then).
RootOwner ownerByLock(const QString& root, int* held)
{
    const QByteArray path = QFile::encodeName(rootLockPath(root));
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        return RootOwner::Unlocked;
    }
    const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) {
        return RootOwner::Running;  // not to be judged: left alone
    }
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return RootOwner::Running;
    }
    *held = file;
    return RootOwner::Ended;
}

// Removes the roots of this user's other copies that are no longer running
// ("<shared root>-<pid>"): a copy that crashed or was killed never removed
// its own. A root is judged by its lock file ("<root>.lock", locked by the
// copy that owns it while it runs), so that a root stays exactly while its
// copy runs, whatever process has its id now; a root of an older version
// without one, by whether a process of its id runs. A folder of another
// user or a link is left alone.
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
        int held = -1;
        switch (ownerByLock(root, &held)) {
            case RootOwner::Running:
                break;
            case RootOwner::Ended:
                // Removed while locked: the copy that takes this id next
                // locks the file only once it is gone.
                removeOwnedRoot(root);
                QFile::remove(rootLockPath(root));
                ::close(held);
                break;
            case RootOwner::Unlocked:
                if (!isProcessRunning(pid)) {
                    removeOwnedRoot(root);
                }
                break;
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
        if (state.ownRootLock >= 0) {
            QFile::remove(rootLockPath(root));
            ::close(state.ownRootLock);
            state.ownRootLock = -1;
        }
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
