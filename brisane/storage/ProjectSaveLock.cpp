#include "storage/ProjectSaveLock.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "storage/LockNotices.h"
#include "storage/ProcessMark.h"
#include "storage/SaveRoom.h"

namespace {

// How often a waiting save looks at the lock again.
constexpr std::chrono::milliseconds LookAgain(100);
// Rounds of taking away a lock nobody holds before giving up: another copy
// may be making or taking one over at the same moment.
constexpr int Rounds = 16;

// `bytes` cut to at most `limit` bytes without splitting a UTF-8 character.
QByteArray cutOnCharacter(const QByteArray& bytes, qsizetype limit)
{
    qsizetype end = std::min(limit, bytes.size());
    while (end > 0 && end < bytes.size() && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80) {
        --end;
    }
    return bytes.left(end);
}

// What is at the lock's name, once looked at.
enum class Found { Gone, Held, Stale, InTheWay, Failed };

Found judge(const QString& path, int* error)
{
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) {
        *error = errno;
        return errno == ENOENT ? Found::Gone : Found::Failed;
    }
    if (!S_ISREG(entry.st_mode)) {
        return Found::InTheWay;
    }
    const FileLock found = FileLock::take(path, FileLock::Open::Existing);
    switch (found.state()) {
        case FileLock::State::Missing:
            return Found::Gone;
        case FileLock::State::Busy:
            return Found::Held;
        case FileLock::State::Failed:
            *error = found.error();
            return found.error() == ELOOP || found.error() == EISDIR || found.error() == EINVAL
                       ? Found::InTheWay
                       : Found::Failed;
        case FileLock::State::Held:
        case FileLock::State::Unsupported:
            break;
    }
    // Where locks are offered, a save holds its lock file locked: one taken
    // here is nobody's. Where they are not, the process it names tells.
    const std::optional<ProcessMark> mark = ProcessMark::read(found.file());
    if (found.state() == FileLock::State::Unsupported && mark && mark->mayStillRun()) {
        return Found::Held;
    }
    // A file that holds something else than a process is not a save's.
    struct stat opened {};
    if (!mark && ::fstat(found.file(), &opened) == 0 && opened.st_size > 0) {
        return Found::InTheWay;
    }
    if (!FileLock::names(path, found.file())) {
        return Found::Gone;
    }
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        *error = errno;
        return Found::Failed;
    }
    return Found::Stale;
}

// A new lock file at `path`, holding this process; Busy when another save
// holds the one there.
FileLock made(const QString& path)
{
    FileLock lock = FileLock::take(path, FileLock::Open::CreateNew);
    if (!lock.mayProceed()) {
        return lock;
    }
    // Where no locks are offered, a lock file that names no process is
    // nobody's: the save that cannot write its own goes on, and fails at
    // its first copy on the same disk.
    const QByteArray mark = ProcessMark::ofThisCopy();
    if (::pwrite(lock.file(), mark.constData(), static_cast<size_t>(mark.size()), 0) !=
        mark.size()) {
        qWarning().noquote() << "cannot note the save's process in" << path;
    }
    return lock;
}

}  // namespace

QString ProjectSaveLock::stem(const QString& projectFileName)
{
    const QByteArray whole = QFile::encodeName(projectFileName);
    if (whole.size() <= MaximumStemBytes) {
        return projectFileName;
    }
    const QByteArray digest =
        QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex().left(8);
    const QByteArray kept = cutOnCharacter(whole, MaximumStemBytes - digest.size() - 1);
    return QFile::decodeName(kept + '~' + digest);
}

QString ProjectSaveLock::lockPathFor(const QString& project)
{
    const QFileInfo target(realProjectPath(project));
    return QDir(target.absolutePath())
        .filePath(QLatin1Char('.') + stem(target.fileName()) + QStringLiteral(".save-lock"));
}

QString ProjectSaveLock::realProjectPath(const QString& destination)
{
    QFileInfo info(QDir::cleanPath(destination));
    // A loop of links ends somewhere: the last link reached is written over.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops) {
        info = QFileInfo(info.symLinkTarget());
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

std::unique_ptr<ProjectSaveLock> ProjectSaveLock::take(const QString& project, const Wait& wait)
{
    const QString path = lockPathFor(project);
    const QString where = QDir::toNativeSeparators(path);
    const auto failed = [&](const QString& failure) {
        return std::unique_ptr<ProjectSaveLock>(new ProjectSaveLock(FileLock(), failure));
    };
    bool waiting = false;
    int stale = 0;
    for (;;) {
        FileLock lock = made(path);
        if (lock.mayProceed() && FileLock::names(path, lock.file())) {
            if (lock.state() == FileLock::State::Unsupported) {
                LockNotices::note(QFileInfo(path).absolutePath(), lock.reason());
            }
            return std::unique_ptr<ProjectSaveLock>(new ProjectSaveLock(std::move(lock), {}));
        }
        if (!lock.mayProceed() && lock.state() != FileLock::State::Busy && lock.error() != EEXIST) {
            return failed(
                lock.error() == ELOOP || lock.error() == EISDIR
                    ? QStringLiteral("\"%1\" is in the way of the save lock.").arg(where)
                    : SaveRoom::diskFailure(QFileInfo(path).absolutePath(), lock.error()));
        }
        lock.release();
        int error = 0;
        const Found found = judge(path, &error);
        if (found == Found::InTheWay) {
            return failed(QStringLiteral("\"%1\" is in the way of the save lock: move it away "
                                         "and save again.")
                              .arg(where));
        }
        if (found == Found::Failed) {
            return failed(SaveRoom::diskFailure(QFileInfo(path).absolutePath(), error));
        }
        if (found != Found::Held) {
            if (++stale > Rounds) {
                return failed(
                    QStringLiteral("\"%1\" is made anew again and again by another program.")
                        .arg(where));
            }
            continue;
        }
        if (!waiting) {
            waiting = true;
            if (wait.began) {
                wait.began();
            }
        }
        if (wait.cancelled && wait.cancelled()) {
            return nullptr;
        }
        std::this_thread::sleep_for(LookAgain);
    }
}

std::unique_ptr<ProjectSaveLock> ProjectSaveLock::takeIfFree(const QString& project)
{
    Wait once;
    once.cancelled = [] { return true; };
    std::unique_ptr<ProjectSaveLock> lock = take(project, once);
    return lock && lock->failure().isEmpty() ? std::move(lock) : nullptr;
}

ProjectSaveLock::~ProjectSaveLock()
{
    m_lock.remove();
}
