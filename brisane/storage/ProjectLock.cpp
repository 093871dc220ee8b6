#include "storage/ProjectLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// A mark is five short lines; anything longer is no mark.
constexpr qsizetype LargestMark = 512;
// Rounds of looking at what is at the mark's name before giving up: another
// copy may be making or taking over the mark at the same moment.
constexpr int Rounds = 8;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` still names the file open as `file`.
bool stillNames(const QString& path, int file)
{
    struct stat entry {};
    struct stat opened {};
    return ::lstat(encoded(path).constData(), &entry) == 0 && ::fstat(file, &opened) == 0 &&
           isSameFile(entry, opened);
}

bool writeWhole(int file, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written =
            ::write(file, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// What this copy writes: its process id, program, host, machine and boot.
QByteArray markContents()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + programName().toUtf8() +
           '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

// What a mark says of the copy that wrote it.
struct MarkInfo {
    ProjectLock::Owner owner;
    QByteArray machineId;
    QByteArray bootId;
};

// The mark open as `file`: at most LargestMark bytes of lines, the first a
// process id, the next two the program and the host (the machine and the
// boot follow in the marks of newer copies).
std::optional<MarkInfo> readMark(int file)
{
    QByteArray bytes(LargestMark + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got =
            ::pread(file, bytes.data() + size, static_cast<size_t>(bytes.size() - size), size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        size += got;
    }
    bytes.truncate(size);
    if (size > LargestMark || bytes.count('\n') < 3) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    MarkInfo info;
    bool number = false;
    info.owner.pid = lines[0].toLongLong(&number);
    if (!number || info.owner.pid <= 0) {
        return std::nullopt;
    }
    info.owner.program = QString::fromUtf8(lines[1]);
    info.owner.hostName = QString::fromUtf8(lines[2]);
    info.machineId = lines.value(3);
    info.bootId = lines.value(4);
    return info;
}

bool isThisHost(const MarkInfo& info)
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!info.machineId.isEmpty() && !machine.isEmpty()) {
        return info.machineId == machine;
    }
    return info.owner.hostName.isEmpty() || info.owner.hostName == QSysInfo::machineHostName();
}

// Whether the process the mark names runs on this host since the same boot,
// as the program it names (a process id is reused by others).
bool isRunningHere(const MarkInfo& info)
{
    if (!info.bootId.isEmpty() && info.bootId != QSysInfo::bootUniqueId()) {
        return false;
    }
    const auto pid = static_cast<pid_t>(info.owner.pid);
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
        return false;
    }
    QString executable =
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(info.owner.pid)).symLinkTarget();
    executable.remove(QStringLiteral(" (deleted)"));
    return executable.isEmpty() || info.owner.program.isEmpty() ||
           QFileInfo(executable).fileName() == info.owner.program;
}

// A new mark at `path`, locked: written under a temporary name and linked to
// its own, so that no other copy ever sees it half written (made in place on
// a volume without hard links). The open file, or -errno.
int createMark(const QString& path)
{
    const QByteArray contents = markContents();
    QByteArray temporary = encoded(QFileInfo(path).absolutePath() + "/.~lock.new-XXXXXX");
    int file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) {
        return -errno;
    }
    ::fchmod(file, 0644);
    if (!writeWhole(file, contents) || ::flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(file);
        ::unlink(temporary.constData());
        return -error;
    }
    ::fdatasync(file);
    const int linked = ::link(temporary.constData(), encoded(path).constData()) == 0 ? 0 : errno;
    ::unlink(temporary.constData());
    if (linked == 0) {
        return file;
    }
    ::close(file);
    if (linked == EEXIST) {
        return -EEXIST;
    }
    file =
        ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) {
        return -errno;
    }
    if (::flock(file, LOCK_EX | LOCK_NB) != 0 || !writeWhole(file, contents)) {
        const int error = errno;
        ::unlink(encoded(path).constData());
        ::close(file);
        return -error;
    }
    ::fdatasync(file);
    return file;
}

// What is at the mark's name, once looked at.
struct Found {
    enum Kind {
        Held,     // a running copy's mark: `owner`
        Busy,     // locked, yet unreadable or naming no running copy: being
                  // made or taken over by another copy (`owner` if read)
        Cleared,  // gone or replaced meanwhile, or taken away here: look again
        Folder,   // a folder, left alone
        Failed,   // cannot be judged or taken away: `reason`
    } kind;
    ProjectLock::Owner owner;
    QString reason;
};

Found removed(const QString& path)
{
    if (::unlink(encoded(path).constData()) == 0 || errno == ENOENT) {
        return {Found::Cleared, {}, {}};
    }
    return {Found::Failed, {}, systemReason(errno)};
}

Found lookAt(const QString& path)
{
    struct stat entry {};
    if (::lstat(encoded(path).constData(), &entry) != 0) {
        return {Found::Cleared, {}, {}};
    }
    if (S_ISDIR(entry.st_mode)) {
        return {Found::Folder, {}, {}};
    }
    if (!S_ISREG(entry.st_mode)) {
        // A link, a pipe or a device is no copy's mark: the entry itself
        // goes, never what a link leads to.
        return removed(path);
    }
    const int file =
        ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) {
        return errno == ENOENT || errno == ELOOP ? Found{Found::Cleared, {}, {}}
                                                 : Found{Found::Failed, {}, systemReason(errno)};
    }
    struct stat opened {};
    if (::fstat(file, &opened) != 0 || !isSameFile(entry, opened)) {
        ::close(file);
        return {Found::Cleared, {}, {}};
    }
    // The copy that holds a mark keeps it locked: a lock taken here means
    // nobody holds it. Where the file system has no locks, its process tells.
    const bool locked = ::flock(file, LOCK_EX | LOCK_NB) == 0;
    const bool lockable = locked || errno == EWOULDBLOCK;
    const std::optional<MarkInfo> info = readMark(file);
    Found found{Found::Cleared, info ? info->owner : ProjectLock::Owner{}, {}};
    const bool elsewhere = info && !isThisHost(*info);
    if (lockable && !locked) {
        found.kind = info && (elsewhere || isRunningHere(*info)) ? Found::Held : Found::Busy;
    } else if (elsewhere || (!lockable && info && isRunningHere(*info))) {
        found.kind = Found::Held;
    } else if (stillNames(path, file)) {
        // Names no running copy: taken away while it is still the one judged.
        found = removed(path);
    }
    ::close(file);
    return found;
}

}  // namespace

ProjectLock::ProjectLock() = default;

ProjectLock::~ProjectLock()
{
    release();
}

QString ProjectLock::lockPathFor(const QString& folder)
{
    const QFileInfo project(QDir::cleanPath(folder));
    return project.absolutePath() + QStringLiteral("/.~lock.") + project.fileName() +
           QLatin1Char('#');
}

std::optional<ProjectLock::Owner> ProjectLock::claim(const QString& folder)
{
    release();
    const QString path = lockPathFor(folder);
    QString reason = QStringLiteral("another copy keeps making it anew");
    for (int round = 0; round < Rounds; ++round) {
        const int made = createMark(path);
        if (made >= 0) {
            m_file = made;
            m_path = path;
            m_folder = QDir::cleanPath(folder);
            return std::nullopt;
        }
        if (made != -EEXIST) {
            reason = systemReason(-made);
            break;
        }
        const Found found = lookAt(path);
        if (found.kind == Found::Held) {
            return found.owner;
        }
        if (found.kind == Found::Busy) {
            if (round + 1 == Rounds) {
                return found.owner;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (found.kind == Found::Folder) {
            reason = QStringLiteral("a folder is there, and is left alone");
            break;
        }
        if (found.kind == Found::Failed) {
            reason = found.reason;
            break;
        }
    }
    qWarning().noquote() << QStringLiteral("The project %1 is opened without a mark (%2: %3).")
                                .arg(folder, path, reason);
    return std::nullopt;
}

void ProjectLock::claimIfFree(const QString& folder)
{
    if (m_file >= 0 && m_folder == QDir::cleanPath(folder)) {
        return;
    }
    claim(folder);
}

void ProjectLock::release()
{
    if (m_file >= 0) {
        // Only our own mark goes: another copy may have taken the name since.
        if (stillNames(m_path, m_file)) {
            ::unlink(encoded(m_path).constData());
        }
        ::close(m_file);
        m_file = -1;
    }
    m_path.clear();
    m_folder.clear();
}
