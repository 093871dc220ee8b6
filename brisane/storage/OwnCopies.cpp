#include "storage/OwnCopies.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "media/SlideshowFiles.h"
#include "model/DVDFileSource.h"
#include "platform/BoundedFile.h"
#include "storage/SaveWorkFolder.h"

namespace {

bool isRegularFile(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isThere(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Renames `from` to `to` unless something is at `to`.
bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    // A file system that does not take the flag (exFAT through FUSE).
    if ((errno != EINVAL && errno != ENOSYS) || isThere(to)) {
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

// Renames `from` to `to`, over what is there.
bool renameOver(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The folder at `path`, followed wherever it is moved; -1 when there is none.
int openFolder(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The paths below the working folder `working` its list names as moved
// there (read as a file we did not write: bounded, no link).
QSet<QString> movedIn(const QString& working)
{
    constexpr qint64 LargestList = qint64(16) << 20;
    const QString list = QDir(working).filePath(SaveWorkFolder::MovedFileName);
    if (QFileInfo(list).isSymLink()) {
        return {};
    }
    const std::optional<QByteArray> content = BoundedFile::read(list, LargestList);
    QSet<QString> moved;
    for (const QByteArray& line : content.value_or(QByteArray()).split('\n')) {
        if (!line.isEmpty()) {
            moved.insert(QFile::decodeName(line));
        }
    }
    return moved;
}

}  // namespace

OwnCopies::OwnCopies(QString previous, QString fresh, bool mayMove)
    : m_previous(std::move(previous)),
      m_fresh(std::move(fresh)),
      m_mayMove(mayMove),
      m_previousFolder(openFolder(m_previous)),
      m_freshFolder(openFolder(m_fresh))
{
}

OwnCopies::~OwnCopies()
{
    moveBack();
    for (const int folder : {m_previousFolder, m_freshFolder}) {
        if (folder >= 0) {
            ::close(folder);
        }
    }
}

bool OwnCopies::take(const QString& source, const QString& target, Way way)
{
    const QString relative = QDir(m_fresh).relativeFilePath(target);
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) {
        return false;
    }
    const QString own = QDir(m_previous).filePath(relative);
    const bool mayMove = m_mayMove && m_previousFolder >= 0 && m_freshFolder >= 0;
    if ((way == Way::Move && !mayMove) || !isRegularFile(own) ||
        QFileInfo(own).canonicalFilePath() != QFileInfo(source).canonicalFilePath() ||
        !QDir().mkpath(QFileInfo(target).absolutePath())) {
        return false;
    }
    if (way == Way::Link) {
        if (::link(QFile::encodeName(own).constData(), QFile::encodeName(target).constData()) !=
            0) {
            return false;
        }
    } else if (renameWithoutReplacing(own, target)) {
        m_moved.append(QFile::encodeName(relative));
        noteMoved(m_moved.last());
    } else {
        return false;
    }
    m_taken.insert(QDir::cleanPath(target));
    return true;
}

bool OwnCopies::took(const QString& target) const
{
    return m_taken.contains(QDir::cleanPath(target));
}

void OwnCopies::moveBack()
{
    // Into the previous folder wherever it is now (renamed, or moved with
    // the folder it lies in), over what another program renamed to a copy's
    // name meanwhile.
    for (const QByteArray& moved : m_moved) {
        if (::renameat(m_freshFolder, moved.constData(), m_previousFolder, moved.constData()) !=
            0) {
            qWarning().noquote() << "cannot move" << QFile::decodeName(moved) << "back into"
                                 << m_previous << ":" << std::strerror(errno);
        }
    }
    m_moved.clear();
    m_taken.clear();
}

void OwnCopies::keep()
{
    m_moved.clear();
}

void OwnCopies::noteMoved(const QByteArray& relative) const
{
    // Not synced: a kill loses nothing written, and after a power loss the
    // copies it no longer names come back where the project lacks them.
    // Closed at once: a volume run in user space (exFAT through FUSE) keeps
    // a file removed while open, and its folder with it.
    const int list =
        ::openat(m_freshFolder, QFile::encodeName(SaveWorkFolder::MovedFileName).constData(),
                 O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    const QByteArray line = relative + '\n';
    const bool noted = list >= 0 && ::write(list, line.constData(),
                                            static_cast<size_t>(line.size())) == line.size();
    if (list >= 0) {
        ::close(list);
    }
    if (!noted) {
        qWarning().noquote() << "cannot note" << QFile::decodeName(relative) << "as moved in"
                             << m_fresh;
    }
}

bool OwnCopies::returnTo(const QString& working, const QString& project)
{
    bool allBack = true;
    const QSet<QString> moved = movedIn(working);
    for (const QString& folder : {DVDFileSource::FolderName, SlideshowFiles::PhotoFolderName,
                                  SlideshowFiles::AudioFolderName}) {
        const QDir from(QDir(working).filePath(folder));
        const QDir to(QDir(project).filePath(folder));
        const QStringList names = from.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            const QString copy = from.filePath(name);
            // The project's own copy wins over what was put at its name.
            const bool own = moved.contains(folder + QLatin1Char('/') + name);
            if (!isRegularFile(copy) || (!own && isThere(to.filePath(name)))) {
                continue;
            }
            const QString target = to.filePath(name);
            if (!QDir().mkpath(to.path()) ||
                !(own ? renameOver(copy, target) : renameWithoutReplacing(copy, target))) {
                qWarning().noquote() << "cannot bring" << copy << "back into" << project;
                allBack = false;
            } else {
                qInfo().noquote() << "brought" << copy << "back into" << project;
            }
        }
    }
    return allBack;
}
