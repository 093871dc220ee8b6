/*
 * Writes and reads the mark a copy puts into a lock file, and judges a lock file found at a name:
 * held by another copy, or nobody's and to be taken away. tryLock makes the file only where
 * nothing is at its name and writes this copy's mark into it. When something is there, it hands
 * over to lookAt, which inspects the entry without following links, locks it, reads its mark and
 * removes it only when nobody holds it. Folders without locks are gathered under one mutex, and
 * takeLockNotice hands each of them out once in this run.
 */
#include "storage/ProcessMark.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>

namespace {

// Only the file name is kept; isRunningHere compares it with the file name of the process's
// executable link.
QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// The folders without locks met in this run, and those not told yet.
QMutex noticesLock;
QSet<QString> noted;
QStringList untold;

// The cleaned path is the key, so "/a/b/" and "/a/b" count once. The warning is logged only the
// first time, and the shown form uses native separators.
void noteNoLocks(const QString& folder, const QString& reason)
{
    const QString clean = QDir::cleanPath(folder);
    QMutexLocker lock(&noticesLock);
    if (!noted.contains(clean)) {
        noted.insert(clean);
        untold.append(QDir::toNativeSeparators(clean));
        qWarning().noquote()
            << QStringLiteral("No locks are to be had in %1 (%2).").arg(clean, reason);
    }
}

}  // namespace

QByteArray ProcessMark::ofThisCopy()
{
    // Five lines, each ended by '\n': pid, program, host name, machine id, boot id. read needs
    // only the first three, so marks that end after the host still parse.
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + programName().toUtf8() +
           '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

std::optional<ProcessMark> ProcessMark::read(int file)
{
    // A regular file's read is whole but for its end (or a signal).
    QByteArray bytes(LargestMark + 1, Qt::Uninitialized);
    ssize_t size = 0;
    do {
        size = ::pread(file, bytes.data(), static_cast<size_t>(bytes.size()), 0);
    } while (size < 0 && errno == EINTR);
    // A failed read (negative size) leaves an empty buffer, which then fails the newline count.
    bytes.truncate(std::max<ssize_t>(size, 0));
    if (size > LargestMark || bytes.count('\n') < 3) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    ProcessMark mark;
    bool number = false;
    // A first line of "1234" gives 1234; a line that is not a number, or one that is zero or
    // negative, is no mark.
    mark.pid = lines[0].toLongLong(&number);
    if (!number || mark.pid <= 0) {
        return std::nullopt;
    }
    mark.program = QString::fromUtf8(lines[1]);
    mark.hostName = QString::fromUtf8(lines[2]);
    mark.machineId = lines.value(3);
    mark.bootId = lines.value(4);
    return mark;
}

ProcessMark::Tried ProcessMark::tryLock(const QString& path, const Rules& rules)
{
    FileLock made = FileLock::take(path, FileLock::Open::CreateNew);
    if (made.mayProceed()) {
        // A mark that cannot be written names nobody: the lock is still
        // held where locks are offered, and the disk's failure shows at the
        // holder's next write. None is synced: after a power cut its process
        // and boot tell it is nobody's, or it is empty.
        const QByteArray mark = ofThisCopy();
        if (::write(made.file(), mark.constData(), size_t(mark.size())) != mark.size()) {
            qWarning().noquote() << "cannot write this copy's mark into" << path;
        }
        // When FileLock::names does not confirm `path` for the file just written, the answer is
        // Cleared, which tells the caller to try again.
        if (!FileLock::names(path, made.file())) {
            return Tried(Found::Cleared);
        }
        // Where the file system offers no locks, the file is still Taken, but its folder is noted
        // for the user.
        if (made.state() == FileLock::State::Unsupported) {
            noteNoLocks(QFileInfo(path).absolutePath(), made.reason());
        }
        Tried taken(Found::Taken);
        taken.lock = std::move(made);
        return taken;
    }
    // Errors other than a busy lock or an existing file end the try. ELOOP and EISDIR mean a link
    // or a folder stands at the name.
    if (made.state() != FileLock::State::Busy && made.error() != EEXIST) {
        const bool notAFile = made.error() == ELOOP || made.error() == EISDIR;
        return Tried(notAFile ? Found::NotAFile : Found::Failed, made.error());
    }
    // This try's own handle is given up before lookAt opens the existing file itself.
    made.release();
    return lookAt(path, rules);
}

ProcessMark::Tried ProcessMark::lookAt(const QString& path, const Rules& rules)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    // lstat does not follow a link: a link is not S_ISREG and ends as NotAFile with EINVAL, while
    // a folder ends with EISDIR.
    if (::lstat(name.constData(), &entry) != 0) {
        return Tried(errno == ENOENT ? Found::Cleared : Found::Failed, errno);
    }
    if (!S_ISREG(entry.st_mode)) {
        return Tried(Found::NotAFile, S_ISDIR(entry.st_mode) ? EISDIR : EINVAL);
    }
    const FileLock found = FileLock::take(path, FileLock::Open::Existing);
    const int error = found.error();
    // Missing: the file went away between the lstat and the open.
    if (found.state() == FileLock::State::Missing) {
        return Tried(Found::Cleared);
    }
    if (found.state() == FileLock::State::Failed) {
        // Replaced by something else since it was looked at.
        const bool notAFile = error == ELOOP || error == EISDIR || error == EINVAL;
        return Tried(notAFile ? Found::NotAFile : Found::Failed, error);
    }
    Tried tried(Found::Held);
    tried.holder = read(found.file());
    const std::optional<ProcessMark>& mark = tried.holder;
    const bool unlocked = found.state() == FileLock::State::Unsupported;
    // It is held while its lock is busy. It is also held while its mark may still run and either
    // locks are missing or another host's running mark is to hold. For example, with no locks, a
    // mark of this host whose process still runs as the named program is Held; once that process
    // is gone, the file falls through.
    if (found.state() == FileLock::State::Busy ||
        (mark && mark->mayStillRun() &&
         (unlocked || (rules.otherHostsHold && !mark->isThisHost())))) {
        return tried;
    }
    struct stat opened {};
    // Under keepForeign, a non-empty file without a readable mark is left alone; an empty one,
    // such as a mark never written, goes on to be removed.
    if (rules.keepForeign && !mark && ::fstat(found.file(), &opened) == 0 && opened.st_size > 0) {
        return Tried(Found::Foreign);
    }
    // Nobody's: taken away while it is still the one judged.
    if (FileLock::names(path, found.file()) && ::unlink(name.constData()) != 0 && errno != ENOENT) {
        return Tried(Found::Failed, errno);
    }
    // Cleared also when `path` no longer names the judged file: the caller then tries again.
    return Tried(Found::Cleared);
}

QString ProcessMark::takeLockNotice()
{
    QMutexLocker lock(&noticesLock);
    if (untold.isEmpty()) {
        return {};
    }
    // Clearing `untold` while `noted` keeps each folder means a folder is told at most once in
    // this run.
    const QString folders = untold.join(QStringLiteral(", "));
    untold.clear();
    return QStringLiteral(
               "The file system of %1 offers no locks: two copies of Brisane that open or save "
               "a project there do not exclude each other. Open each project in one copy only.")
        .arg(folders);
}

bool ProcessMark::isThisHost() const
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    // Machine ids decide when both are known. Otherwise the host name decides, and an empty host
    // name counts as this host.
    if (!machineId.isEmpty() && !machine.isEmpty()) {
        return machineId == machine;
    }
    return hostName.isEmpty() || hostName == QSysInfo::machineHostName();
}

bool ProcessMark::isRunningHere() const
{
    // A pid from another boot names nobody now; an empty boot id (an older mark) skips this test.
    if (!bootId.isEmpty() && bootId != QSysInfo::bootUniqueId()) {
        return false;
    }
    // Signal 0 only probes. ESRCH means no such process, while EPERM (another user's process) goes
    // on to the program check.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return false;
    }
    // " (deleted)" is stripped so a replaced executable still matches. An unreadable link gives an
    // empty path and counts as running.
    QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    executable.remove(QStringLiteral(" (deleted)"));
    return executable.isEmpty() || program.isEmpty() || QFileInfo(executable).fileName() == program;
}
