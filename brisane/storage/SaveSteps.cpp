/*
 * Carries out one save inside a project folder: files the project refers to are put into its own
 * subfolders, hard-linked where possible and otherwise copied once the room is checked, then the
 * archive is written, read back, and renamed to "project.data" by commit. Every file is first
 * written under a random temporary name, and copies are moved to their final name by a rename that
 * never replaces. m_written records each name with its inode, so the destructor removes only what
 * is uncommitted and still holds what this save wrote. The folder is opened by descriptor at
 * construction and its device and inode are kept, so stillInPlace can tell if it moved, and
 * removal works relative to it wherever it is. The expected order is writeCopies, writeData,
 * commit; commit clears the records, so nothing is removed afterwards.
 */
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

#include "platform/BoundedFile.h"
#include "platform/WholeFileCopy.h"
#include "storage/ProjectDocument.h"
#include "storage/SaveRoom.h"

namespace {

// Converts to the local 8-bit file-name encoding the POSIX calls take.
QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool lstatOf(const QString& path, struct stat* status)
{
    return ::lstat(encoded(path).constData(), status) == 0;
}

QString randomName(const QString& prefix)
{
    return prefix + QString::number(QRandomGenerator::system()->generate64(), 16);
}

// The temporary name "project.data" is written under.
QString dataPrefix()
{
    // Only names with this prefix are removed by removeCutSaves.
    return QLatin1Char('.') + ProjectDocument::DataFileName + QLatin1Char('-');
}

// Renames `from` to `to` unless something is at `to`: 0, or the errno.
int renameWithoutReplacing(const QString& from, const QString& to)
{
    // RENAME_NOREPLACE makes the kernel refuse with EEXIST when `to` exists, so the caller can try
    // the next name.
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // A file system that does not take the flag (exFAT through FUSE).
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A name that lstat finds, or that lstat fails on for any reason but ENOENT, is answered as
    // taken.
    if (struct stat there{}; lstatOf(to, &there) || errno != ENOENT) {
        return EEXIST;
    }
    // A plain rename, which would replace what is at `to`.
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno;
}

QString copyFailure(const QString& source, const QString& folder, int error, qint64 needed)
{
    return QStringLiteral("\"%1\" could not be copied into the project. %2")
        .arg(QDir::toNativeSeparators(source), SaveRoom::diskFailure(folder, error, needed));
}

}  // namespace

// An O_PATH descriptor only names the folder; the errno of a failed open is kept for stillInPlace.
SaveSteps::SaveSteps(QString folder)
    : m_folder(std::move(folder)),
      m_opened(::open(encoded(m_folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      m_openError(m_opened < 0 ? errno : 0)
{
    struct stat status {};
    // Device and inode stay 0 when the folder could not be opened or examined.
    if (m_opened >= 0 && ::fstat(m_opened, &status) == 0) {
        m_device = status.st_dev;
        m_inode = status.st_ino;
    }
}

// Runs after a failed save; after commit both lists are empty and nothing is removed.
SaveSteps::~SaveSteps()
{
    // Wherever the folder is now (it may have been moved meanwhile), and only
    // names that still hold what this save wrote: another program may have
    // put its own file at one since.
    const auto inFolder = [this](const QString& path) {
        return encoded(QDir(m_folder).relativeFilePath(path));
    };
    // An inode of 0 (the data file, written before its inode is known) is removed unconditionally;
    // a copy only while its name still has the inode it was written with.
    for (const auto& [path, inode] : std::as_const(m_written)) {
        struct stat there {};
        if (inode == 0 ||
            (::fstatat(m_opened, inFolder(path).constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
             there.st_ino == inode)) {
            ::unlinkat(m_opened, inFolder(path).constData(), 0);
        }
    }
    // Folders go after their files; AT_REMOVEDIR fails on a folder that is not empty, so one that
    // others filled since stays.
    for (const QString& made : std::as_const(m_madeFolders)) {
        ::unlinkat(m_opened, inFolder(made).constData(), AT_REMOVEDIR);
    }
    if (m_opened >= 0) {
        ::close(m_opened);
    }
}

// Only the top-level data prefix and the temporary prefix inside each own copies folder are
// matched, and only files.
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
    for (const QString& own : ProjectCopies::folders()) {
        removeIn(QDir(m_folder).filePath(own), ProjectCopies::TemporaryPrefix);
    }
}

bool SaveSteps::stillInPlace(QString* error) const
{
    struct stat status {};
    // Checked first: without an open folder, the recorded device and inode are 0 and mean nothing.
    if (m_openError != 0) {
        *error = SaveRoom::diskFailure(m_folder, m_openError);
        return false;
    }
    // A folder put back at the same path has another inode and is refused too.
    if (lstatOf(m_folder, &status) && status.st_dev == m_device && status.st_ino == m_inode) {
        return true;
    }
    *error = QStringLiteral("The project folder \"%1\" was moved or deleted while it was saved.")
                 .arg(QDir::toNativeSeparators(m_folder));
    return false;
}

// Rounds each file up to whole blocks and adds three blocks: with 4096-byte blocks, a 10000-byte
// archive counts 12288 + 12288 = 24576, and a 5000-byte copy adds 8192, so 32768.
qint64 SaveSteps::roomNeeded(const QList<ProjectCopies::Copy*>& copies, qint64 archiveSize) const
{
    const int reported = QStorageInfo(m_folder).blockSize();
    const qint64 block = reported > 0 ? reported : 4096;
    const auto rounded = [block](qint64 bytes) { return (bytes + block - 1) / block * block; };
    qint64 needed = rounded(archiveSize) + 3 * block;
    QSet<QString> counted;
    for (const ProjectCopies::Copy* copy : copies) {
        const QFileInfo source(copy->source);
        if (copy->content) {
            needed += rounded(copy->content->size());
        } else if (!counted.contains(source.canonicalFilePath() + copy->folder)) {
            counted.insert(source.canonicalFilePath() + copy->folder);
            needed += rounded(source.size());
        }
    }
    return needed;
}

bool SaveSteps::writeCopies(QList<ProjectCopies::Copy>& copies, qint64 archiveSize, QString* error)
{
    // Linked where the volume allows; the rest is copied once the room for
    // it is known to be there.
    QList<ProjectCopies::Copy*> unlinked;
    for (ProjectCopies::Copy& copy : copies) {
        // Copies with content have no file to link and go straight to copying; a failed link
        // leaves `error` empty, so this relies on `error` being empty on entry.
        if (!isHeld(copy) && (copy.content || !writeCopy(copy, Way::Link, error))) {
            if (!error->isEmpty()) {
                return false;
            }
            unlinked << &copy;
        }
    }
    // The room is checked only when something must really be copied; m_needed is kept for later
    // messages.
    if (!unlinked.isEmpty()) {
        m_needed = roomNeeded(unlinked, archiveSize);
        if (!SaveRoom::roomIsFree(m_folder, m_needed, error)) {
            return false;
        }
    }
    for (ProjectCopies::Copy* copy : unlinked) {
        if (!writeCopy(*copy, Way::Copy, error)) {
            return false;
        }
    }
    // Each folder that received a new name is synced, so its renames last before the commit.
    for (const QString& folder : std::as_const(m_changedFolders)) {
        const WholeFileCopy::Result synced = WholeFileCopy::syncFolder(folder);
        if (!synced) {
            *error = SaveRoom::diskFailure(m_folder, synced.error, m_needed);
            return false;
        }
    }
    return true;
}

bool SaveSteps::isHeld(const ProjectCopies::Copy& copy) const
{
    // The project points at its copy, or a hard link of the very file is at
    // the name; a missing file was refused or let go before.
    struct stat there {};
    struct stat file {};
    if (copy.content) {
        return false;
    }
    // A source that is missing or is not a regular file counts as held, so nothing is written for
    // it.
    if (::stat(encoded(copy.source).constData(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return true;
    }
    // The same device and inode at the copy's name means a hard link of the very file is already
    // there.
    return lstatOf(QDir(m_folder).filePath(copy.relativePath()), &there) &&
           S_ISREG(there.st_mode) && file.st_dev == there.st_dev && file.st_ino == there.st_ino;
}

bool SaveSteps::writeCopy(ProjectCopies::Copy& copy, Way way, QString* error)
{
    // One file put in under two names in one save is one copy.
    const QString file = copy.content ? QString() : QFileInfo(copy.source).canonicalFilePath();
    // Keyed by canonical file and folder; copies with content have an empty key and are never
    // shared.
    const QString key = file.isEmpty() ? QString() : file + QLatin1Char('\n') + copy.folder;
    if (const QString done = m_copied.value(key); !key.isEmpty() && !done.isEmpty()) {
        copy.name = done;
        copy.rename(done);
        return true;
    }
    const QString folder = QDir(m_folder).filePath(copy.folder);
    // A folder this save makes is recorded so that the destructor can remove it again.
    if (!QFileInfo(folder).isDir()) {
        if (::mkdir(encoded(folder).constData(), 0755) != 0) {
            *error = copyFailure(copy.source, m_folder, errno, m_needed);
            return false;
        }
        m_madeFolders << folder;
    }
    const QString written = QDir(folder).filePath(randomName(ProjectCopies::TemporaryPrefix));
    // Link failure returns false with `error` untouched, which writeCopies takes as "copy later".
    if (way == Way::Link) {
        // Not linked (no hard links here, another volume): copied later.
        if (::link(encoded(file).constData(), encoded(written).constData()) != 0) {
            return false;
        }
    } else if (const WholeFileCopy::Result result =
                   copy.content ? WholeFileCopy::writeSynced(written, *copy.content)
                                : WholeFileCopy::copy(copy.source, written, true);
               !result) {
        *error = copyFailure(copy.source, m_folder, result.error, m_needed);
        return false;
    }
    if (!placeCopy(copy, written, error)) {
        return false;
    }
    if (!key.isEmpty()) {
        m_copied.insert(key, copy.name);
    }
    // The folder is synced in writeCopies.
    m_changedFolders.insert(folder);
    return true;
}

bool SaveSteps::placeCopy(ProjectCopies::Copy& copy, const QString& written, QString* error)
{
    // The inode is read before the rename, which keeps it, so that the destructor can recognise
    // the file.
    const QDir folder(QDir(m_folder).filePath(copy.folder));
    struct stat made {};
    lstatOf(written, &made);
    // The loop ends only by returning: the first name nothing holds is taken, trying copy.name,
    // then numbers 2, 3, and so on from ProjectCopies::numbered.
    for (int number = 1;; ++number) {
        // A name that holds anything else takes the next number beside it.
        const QString name =
            number == 1 ? copy.name : ProjectCopies::numbered(copy.folder, copy.name, number);
        const int renamed = renameWithoutReplacing(written, folder.filePath(name));
        if (renamed == EEXIST) {
            continue;
        }
        // On any other failure the temporary file is removed here, as it is not recorded in
        // m_written.
        if (renamed != 0) {
            QFile::remove(written);
            *error = copyFailure(copy.source, m_folder, renamed, m_needed);
            return false;
        }
        m_written.append({folder.filePath(name), made.st_ino});
        if (name != copy.name) {
            copy.name = name;
            copy.rename(name);
        }
        return true;
    }
}

bool SaveSteps::writeData(const QByteArray& archive, QString* error)
{
    m_data = QDir(m_folder).filePath(randomName(dataPrefix()));
    // Recorded before writing, with inode 0, so that a partly written file is removed too.
    m_written.append({m_data, 0});
    QString reason;
    if (!ProjectDocument::writeArchive(m_data, archive, &reason)) {
        const QString written =
            QStringLiteral("\"%1\" could not be written").arg(ProjectDocument::DataFileName);
        *error = reason.isEmpty() ? written + QLatin1Char('.')
                                  : QStringLiteral("%1: %2").arg(written, reason);
    } else {
        QString unread;
        // Reading at most one byte past the archive's size lets a longer file show as differing.
        const std::optional<QByteArray> back =
            BoundedFile::read(m_data, archive.size() + 1, &unread);
        if (back && *back == archive && ProjectDocument::rootsOfArchive(*back, &unread)) {
            return true;
        }
        *error = QStringLiteral("The saved project could not be read back: %1")
                     .arg(unread.isEmpty() ? QStringLiteral("it differs.") : unread);
    }
    // The volume filled meanwhile (another program wrote to it).
    SaveRoom::roomIsFree(m_folder, std::max(m_needed, qint64(archive.size())), error,
                         SaveRoom::Margin::ForRecords);
    return false;
}

bool SaveSteps::commit(QString* error, bool* committed)
{
    const QString data = QDir(m_folder).filePath(ProjectDocument::DataFileName);
    // The rename replaces the old "project.data" in one step, so the folder holds the old or the
    // new one.
    if (::rename(encoded(m_data).constData(), encoded(data).constData()) != 0) {
        *error = SaveRoom::diskFailure(m_folder, errno, m_needed);
        return false;
    }
    *committed = true;
    // Once renamed in, nothing written is removed by the destructor, even if the sync below fails.
    m_written.clear();
    m_madeFolders.clear();
    const WholeFileCopy::Result synced = WholeFileCopy::syncFolder(m_folder);
    if (!synced) {
        *error = SaveRoom::diskFailure(m_folder, synced.error, m_needed);
    }
    return bool(synced);
}

void SaveSteps::removeUnnamed(const QList<ProjectCopies::Copy>& copies) const
{
    QSet<QString> named;
    for (const ProjectCopies::Copy& copy : copies) {
        named.insert(copy.relativePath());
    }
    for (const QString& own : ProjectCopies::folders()) {
        const QDir folder(QDir(m_folder).filePath(own));
        const QStringList names = folder.entryList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QString& name : names) {
            // Only names ProjectCopies counts as its own are removed, compared with each copy's
            // relativePath.
            if (ProjectCopies::isOwnName(own, name) &&
                !named.contains(own + QLatin1Char('/') + name)) {
                QFile::remove(folder.filePath(name));
            }
        }
    }
}
