#include "storage/SaveWorkFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/WholeFileCopy.h"
#include "storage/LockNotices.h"
#include "storage/ProcessMark.h"

namespace {

// A digest of the whole name, to tell shortened names apart.
QByteArray digestOf(const QByteArray& name)
{
    return QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(8);
}

// `bytes` cut to at most `limit` bytes without splitting a UTF-8 character.
QByteArray cutOnCharacter(const QByteArray& bytes, qsizetype limit)
{
    qsizetype end = std::min(limit, bytes.size());
    while (end > 0 && end < bytes.size() && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80) {
        --end;
    }
    return bytes.left(end);
}

constexpr int TokenBytes = 16;

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

QString SaveWorkFolder::stem(const QString& projectFileName)
{
    const QByteArray whole = QFile::encodeName(projectFileName);
    if (whole.size() <= MaximumStemBytes) {
        return projectFileName;
    }
    const QByteArray digest = digestOf(whole);
    const QByteArray kept = cutOnCharacter(whole, MaximumStemBytes - digest.size() - 1);
    return QFile::decodeName(kept + '~' + digest);
}

QString SaveWorkFolder::workingPrefix(const QString& projectFileName)
{
    return QLatin1Char('.') + stem(projectFileName) + QStringLiteral(".saving-");
}

QString SaveWorkFolder::asidePrefix(const QString& projectFileName)
{
    return QLatin1Char('.') + stem(projectFileName) + QStringLiteral(".old-");
}

QString SaveWorkFolder::realProjectPath(const QString& destination)
{
    QFileInfo info(QDir::cleanPath(destination));
    // A loop of links ends somewhere: the last link reached is written over.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops) {
        info = QFileInfo(info.symLinkTarget());
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

std::unique_ptr<SaveWorkFolder> SaveWorkFolder::create(const QString& project, QString* error)
{
    const QFileInfo target(project);
    const QString parent = target.absolutePath();
    QByteArray pattern = QFile::encodeName(
        QDir(parent).filePath(workingPrefix(target.fileName()) + QStringLiteral("XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr) {
        if (error) {
            *error =
                QStringLiteral("No folder can be made in \"%1\": %2.").arg(parent, systemReason());
        }
        return nullptr;
    }
    ::chmod(pattern.constData(), 0755);
    const QString path = QFile::decodeName(pattern);
    // Made and locked under a name no cleanup reads, then renamed to the
    // owner's: a cleanup of another save that looks in meanwhile finds no
    // owner (and leaves the folder alone) or a held one, never an unlocked
    // owner it would take for an ended save's and remove.
    const QString made = QDir(path).filePath(OwnerFileName + QStringLiteral(".new"));
    FileLock owner = FileLock::take(made, FileLock::Open::CreateNew);
    QString failure = owner.mayProceed() ? QString() : owner.reason();
    if (failure.isEmpty() &&
        ::rename(QFile::encodeName(made).constData(),
                 QFile::encodeName(QDir(path).filePath(OwnerFileName)).constData()) != 0) {
        failure = systemReason();
    }
    if (!failure.isEmpty()) {
        owner.release();
        QDir(path).removeRecursively();
        if (error) {
            *error = QStringLiteral("No folder can be made in \"%1\": %2.").arg(parent, failure);
        }
        return nullptr;
    }
    if (owner.state() == FileLock::State::Unsupported) {
        // The save goes on; a cleanup judges it by the process its marker names.
        LockNotices::note(parent, owner.reason());
    }
    // The lock marks the owner; where there is none, the process it names.
    const QByteArray mark = ProcessMark::ofThisCopy();
    if (::write(owner.file(), mark.constData(), static_cast<size_t>(mark.size())) != mark.size()) {
        qWarning().noquote() << "cannot note the save's process in" << path;
    }
    return std::unique_ptr<SaveWorkFolder>(new SaveWorkFolder(path, std::move(owner)));
}

SaveWorkFolder::SaveWorkFolder(QString path, FileLock owner)
    : m_path(std::move(path)), m_owner(std::move(owner))
{
}

SaveWorkFolder::~SaveWorkFolder()
{
    if (m_owner.file() < 0) {
        return;
    }
    // Removed while still locked: no cleanup of another copy takes it
    // meanwhile. A volume run in user space (exFAT through FUSE) keeps a file
    // removed while open as a hidden one until it is closed, and the folder
    // with it: what is left goes once the marker is closed. Found where it
    // is now: the folder the project lies in may have been moved meanwhile.
    const QString path = currentPath();
    removeMarkedLast(path, OwnerFileName);
    m_owner.release();
    removeMarkedLast(path, OwnerFileName);
}

QString SaveWorkFolder::currentPath() const
{
    // The open marker leads to where the folder is now, moved or not.
    const QString marker =
        QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(m_owner.file()));
    const QFileInfo found(marker);
    if (marker.isEmpty() || found.fileName() != OwnerFileName || !found.isFile()) {
        return m_path;
    }
    return found.absolutePath();
}

bool SaveWorkFolder::removeMarkedLast(const QString& folder, const QString& marker)
{
    const QDir top(folder);
    const QStringList entries =
        top.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        const QString entry = top.filePath(name);
        const QFileInfo info(entry);
        if (name == marker) {
            continue;
        }
        if (info.isDir() && !info.isSymLink()) {
            QDir(entry).removeRecursively();
        } else {
            QFile::remove(entry);
        }
    }
    const QFileInfo left(top.filePath(marker));
    if (left.isDir() && !left.isSymLink()) {
        QDir(left.filePath()).removeRecursively();
    } else {
        QFile::remove(left.filePath());
    }
    return QDir().rmdir(folder) || !QFileInfo(folder).isDir();
}

bool SaveWorkFolder::moveTo(const QString& target)
{
    if (m_owner.file() < 0 || !QDir().rename(m_path, target)) {
        return false;
    }
    handOver(target);
    return true;
}

int SaveWorkFolder::exchangeWith(const QString& target)
{
    if (m_owner.file() < 0) {
        return EBADF;
    }
    if (::renameat2(AT_FDCWD, QFile::encodeName(m_path).constData(), AT_FDCWD,
                    QFile::encodeName(target).constData(), RENAME_EXCHANGE) != 0) {
        return errno;
    }
    handOver(target);
    return 0;
}

void SaveWorkFolder::handOver(const QString& target)
{
    m_path = target;
    // Closed first, so that no volume keeps it as a hidden file (see above).
    m_owner.release();
    QFile::remove(QDir(m_path).filePath(OwnerFileName));
    QFile::remove(QDir(m_path).filePath(MovedFileName));
}

QByteArray SaveWorkFolder::newToken()
{
    QByteArray bytes(TokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex();
}

bool SaveWorkFolder::writeMarker(const QString& folder, const QString& name,
                                 const QByteArray& token)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    const int file =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) {
        return false;
    }
    const QByteArray line = token + '\n';
    const bool written =
        ::write(file, line.constData(), static_cast<size_t>(line.size())) == line.size() &&
        ::fdatasync(file) == 0;
    // A cut swap is judged by its markers: on the disk before it, entry too.
    return ::close(file) == 0 && written && WholeFileCopy::syncFolder(folder);
}

QByteArray SaveWorkFolder::markerOf(const QString& folder, const QString& name)
{
    // Read like any file we may not have written: no link, no pipe, no more
    // than a token's length.
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    const int file = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        return {};
    }
    struct stat status {};
    QByteArray line(2 * TokenBytes + 2, '\0');
    ssize_t got = -1;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        got = ::read(file, line.data(), static_cast<size_t>(line.size()));
    }
    ::close(file);
    if (got != 2 * TokenBytes + 1 || line[2 * TokenBytes] != '\n') {
        return {};
    }
    const QByteArray token = line.left(2 * TokenBytes);
    const bool hex = std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    return hex ? token : QByteArray();
}

SaveWorkFolder::Owner SaveWorkFolder::ownerOf(const QString& folder)
{
    const FileLock owner = FileLock::take(QDir(folder).filePath(OwnerFileName),
                                          FileLock::Open::Existing, FileLock::Kind::Shared);
    switch (owner.state()) {
        case FileLock::State::Held:
            return Owner::Ended;
        case FileLock::State::Busy:
            return Owner::Running;
        case FileLock::State::Unsupported: {
            // Where no locks are offered, its process tells, as for the open
            // mark; a mark that names none (an earlier version's) is left
            // alone.
            const std::optional<ProcessMark> mark = ProcessMark::read(owner.file());
            return !mark || mark->mayStillRun() ? Owner::Running : Owner::Ended;
        }
        case FileLock::State::Missing:
        case FileLock::State::Failed:
            break;
    }
    return Owner::None;
}
