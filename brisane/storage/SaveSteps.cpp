#include "storage/SaveSteps.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/BoundedFile.h"
#include "platform/WholeFileCopy.h"
#include "storage/ProjectDocument.h"
#include "storage/SaveRoom.h"

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool lstatOf(const QString& path, struct stat* status)
{
    return ::lstat(encoded(path).constData(), status) == 0;
}

bool isThere(const QString& path)
{
    struct stat status {};
    return lstatOf(path, &status) || errno != ENOENT;
}

QString randomSuffix()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

// The temporary name "project.data" is written under.
QString dataPrefix()
{
    return QLatin1Char('.') + ProjectDocument::DataFileName + QLatin1Char('-');
}

// Renames `from` to `to` unless something is at `to`: 0, or the errno.
int renameWithoutReplacing(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // A file system that does not take the flag (exFAT through FUSE).
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (isThere(to)) {
        return EEXIST;
    }
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno;
}

// Syncs the file at `path`: 0, or the errno.
int syncFile(const QString& path)
{
    const int file = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) {
        return errno;
    }
    const int synced = ::fsync(file) == 0 ? 0 : errno;
    return ::close(file) == 0 ? synced : (synced ? synced : errno);
}

QString copyFailure(const QString& source, const QString& folder, int error, qint64 needed)
{
    return QStringLiteral("\"%1\" could not be copied into the project. %2")
        .arg(QDir::toNativeSeparators(source), SaveRoom::diskFailure(folder, error, needed));
}

}  // namespace

SaveSteps::SaveSteps(QString folder)
    : m_folder(std::move(folder)),
      m_opened(::open(encoded(m_folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
    struct stat status {};
    if (lstatOf(m_folder, &status)) {
        m_device = status.st_dev;
        m_inode = status.st_ino;
    }
}

SaveSteps::~SaveSteps()
{
    // Wherever the folder is now: it may have been moved meanwhile.
    QStringList written = m_written;
    if (!m_data.isEmpty()) {
        written << m_data;
    }
    for (const QString& path : std::as_const(written)) {
        const QByteArray relative = encoded(QDir(m_folder).relativeFilePath(path));
        if (m_opened < 0 || ::unlinkat(m_opened, relative.constData(), 0) != 0) {
            QFile::remove(path);
        }
    }
    for (const QString& folder : std::as_const(m_madeFolders)) {
        const QByteArray relative = encoded(QDir(m_folder).relativeFilePath(folder));
        if (m_opened < 0 || ::unlinkat(m_opened, relative.constData(), AT_REMOVEDIR) != 0) {
            QDir().rmdir(folder);
        }
    }
    if (m_opened >= 0) {
        ::close(m_opened);
    }
}

void SaveSteps::removeCutSaves() const
{
    const auto removeIn = [](const QString& folder, const QString& prefix) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            QFile::remove(dir.filePath(name));
        }
    };
    removeIn(m_folder, dataPrefix());
    removeIn(m_folder, ProjectCopies::TemporaryPrefix);
    for (const QString& own : ProjectCopies::folders()) {
        removeIn(QDir(m_folder).filePath(own), ProjectCopies::TemporaryPrefix);
    }
}

bool SaveSteps::stillInPlace(QString* error) const
{
    struct stat status {};
    if (lstatOf(m_folder, &status) && status.st_dev == m_device && status.st_ino == m_inode) {
        return true;
    }
    *error = QStringLiteral("The project folder \"%1\" was moved or deleted while it was saved.")
                 .arg(QDir::toNativeSeparators(m_folder));
    return false;
}

QString SaveSteps::temporaryPath(const QString& folder) const
{
    return QDir(folder).filePath(ProjectCopies::TemporaryPrefix + randomSuffix());
}

bool SaveSteps::hardLinksWork() const
{
    // Tried on a file of the save's own form, removed again.
    const QString probe = temporaryPath(m_folder);
    const QString link = probe + QStringLiteral("-link");
    const int file =
        ::open(encoded(probe).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) {
        return false;
    }
    ::close(file);
    const bool linked = ::link(encoded(probe).constData(), encoded(link).constData()) == 0;
    ::unlink(encoded(link).constData());
    ::unlink(encoded(probe).constData());
    return linked;
}

qint64 SaveSteps::roomNeeded(const QList<ProjectCopies::Copy>& copies, qint64 archiveSize) const
{
    const int reported = QStorageInfo(m_folder).blockSize();
    const qint64 block = reported > 0 ? reported : 4096;
    const auto rounded = [block](qint64 bytes) { return (bytes + block - 1) / block * block; };
    qint64 needed = rounded(archiveSize) + 3 * block;
    int linkable = 0;
    qint64 linkableBytes = 0;
    for (const ProjectCopies::Copy& copy : copies) {
        struct stat source {};
        if (copy.content) {
            needed += rounded(copy.content->size());
        } else if (::stat(encoded(copy.source).constData(), &source) == 0 &&
                   source.st_dev != m_device) {
            needed += rounded(source.st_size);
        } else if (S_ISREG(source.st_mode)) {
            ++linkable;
            linkableBytes += rounded(source.st_size);
        }
    }
    return linkable > 0 && !hardLinksWork() ? needed + linkableBytes : needed;
}

QString SaveSteps::freeName(const ProjectCopies::Copy& copy, int* number) const
{
    const QDir folder(QDir(m_folder).filePath(copy.folder));
    for (;; ++*number) {
        const QString name =
            *number == 1 ? copy.name : ProjectCopies::numbered(copy.folder, copy.name, *number);
        if (!isThere(folder.filePath(name))) {
            return name;
        }
    }
}

bool SaveSteps::writeCopies(QList<ProjectCopies::Copy>& copies, qint64 archiveSize, QString* error)
{
    // The copies the folder holds already (the project points at them, or
    // a hard link of the very file is at the name) are left as they are.
    QList<ProjectCopies::Copy*> fresh;
    QList<ProjectCopies::Copy> measured;
    QSet<QString> sources;
    for (ProjectCopies::Copy& copy : copies) {
        const QString target = QDir(m_folder).filePath(copy.relativePath());
        const QFileInfo source(copy.source);
        struct stat there {};
        struct stat file {};
        const bool same = !copy.content && lstatOf(target, &there) && S_ISREG(there.st_mode) &&
                          ::stat(encoded(copy.source).constData(), &file) == 0 &&
                          file.st_dev == there.st_dev && file.st_ino == there.st_ino;
        if (same || (!copy.content && !source.isFile())) {
            continue;  // a missing file was refused or let go before
        }
        fresh << &copy;
        if (copy.content || !sources.contains(source.canonicalFilePath() + copy.folder)) {
            sources.insert(source.canonicalFilePath() + copy.folder);
            measured << copy;
        }
    }
    if (fresh.isEmpty()) {
        return true;
    }
    m_needed = roomNeeded(measured, archiveSize);
    if (!SaveRoom::roomIsFree(m_folder, m_needed, error)) {
        return false;
    }
    for (ProjectCopies::Copy* copy : fresh) {
        if (!writeCopy(*copy, error)) {
            return false;
        }
    }
    for (const QString& folder : std::as_const(m_changedFolders)) {
        const WholeFileCopy::Result synced = WholeFileCopy::syncFolder(folder);
        if (!synced) {
            *error = SaveRoom::diskFailure(m_folder, synced.error, m_needed);
            return false;
        }
    }
    return true;
}

bool SaveSteps::writeCopy(ProjectCopies::Copy& copy, QString* error)
{
    // One file put in under two names in one save is one copy.
    const QString key = copy.content ? QString() : QFileInfo(copy.source).canonicalFilePath();
    const QString done = m_copied.value(key + QLatin1Char('\n') + copy.folder);
    if (!key.isEmpty() && !done.isEmpty()) {
        copy.name = done;
        copy.rename(done);
        return true;
    }
    const QString folder = QDir(m_folder).filePath(copy.folder);
    if (!QFileInfo(folder).isDir()) {
        if (::mkdir(encoded(folder).constData(), 0755) != 0) {
            *error = copyFailure(copy.source, m_folder, errno, m_needed);
            return false;
        }
        m_madeFolders << folder;
    }
    const QString written = temporaryPath(folder);
    WholeFileCopy::Result result;
    if (copy.content) {
        result = WholeFileCopy::writeSynced(written, *copy.content);
    } else if (::link(encoded(key).constData(), encoded(written).constData()) != 0) {
        result = WholeFileCopy::copy(copy.source, written);
        if (result) {
            result.error = syncFile(written);
        }
    }
    if (!result) {
        QFile::remove(written);
        *error = copyFailure(copy.source, m_folder, result.error, m_needed);
        return false;
    }
    if (!placeCopy(copy, written, error)) {
        return false;
    }
    if (!key.isEmpty()) {
        m_copied.insert(key + QLatin1Char('\n') + copy.folder, copy.name);
    }
    m_changedFolders.insert(folder);
    return true;
}

bool SaveSteps::placeCopy(ProjectCopies::Copy& copy, const QString& written, QString* error)
{
    const QDir folder(QDir(m_folder).filePath(copy.folder));
    int number = 1;
    for (;;) {
        const QString name = freeName(copy, &number);
        const int renamed = renameWithoutReplacing(written, folder.filePath(name));
        if (renamed == 0) {
            m_written << folder.filePath(name);
            if (name != copy.name) {
                copy.name = name;
                copy.rename(name);
            }
            return true;
        }
        if (renamed != EEXIST) {
            QFile::remove(written);
            *error = copyFailure(copy.source, m_folder, renamed, m_needed);
            return false;
        }
        // Put there by another program since it was looked at.
    }
}

bool SaveSteps::writeData(const QByteArray& archive, QString* error)
{
    m_data = QDir(m_folder).filePath(dataPrefix() + randomSuffix());
    QString reason;
    if (!ProjectDocument::writeArchive(m_data, archive, &reason)) {
        const QString written =
            QStringLiteral("\"%1\" could not be written").arg(ProjectDocument::DataFileName);
        *error = reason.isEmpty() ? written + QLatin1Char('.')
                                  : QStringLiteral("%1: %2").arg(written, reason);
    } else {
        QString unread;
        const std::optional<QByteArray> back =
            BoundedFile::read(m_data, archive.size() + 1, &unread);
        if (back && *back == archive && ProjectDocument::rootsOfArchive(*back, &unread)) {
            return true;
        }
        *error = QStringLiteral("The saved project could not be read back: %1")
                     .arg(unread.isEmpty() ? QStringLiteral("it differs.") : unread);
    }
    // The volume filled meanwhile (another program wrote to it).
    const qint64 needed = std::max(m_needed, qint64(archive.size()));
    if (SaveRoom::hasTooLittleRoom(m_folder, SaveRoom::withMargin(needed))) {
        *error = SaveRoom::fullDiskMessage(m_folder, needed);
    }
    return false;
}

bool SaveSteps::commit(QString* error, bool* committed)
{
    const QString data = QDir(m_folder).filePath(ProjectDocument::DataFileName);
    if (::rename(encoded(m_data).constData(), encoded(data).constData()) != 0) {
        *error = SaveRoom::diskFailure(m_folder, errno, m_needed);
        return false;
    }
    *committed = true;
    m_data.clear();
    m_written.clear();
    m_madeFolders.clear();
    const WholeFileCopy::Result synced = WholeFileCopy::syncFolder(m_folder);
    if (!synced) {
        *error = SaveRoom::diskFailure(m_folder, synced.error, m_needed);
    }
    return bool(synced);
}

void SaveSteps::removeUnnamed(const QSet<QString>& named) const
{
    for (const QString& own : ProjectCopies::folders()) {
        const QDir folder(QDir(m_folder).filePath(own));
        const QStringList names = folder.entryList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QString& name : names) {
            if (ProjectCopies::isOwnName(own, name) &&
                !named.contains(own + QLatin1Char('/') + name)) {
                QFile::remove(folder.filePath(name));
            }
        }
    }
}
