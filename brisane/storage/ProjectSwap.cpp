#include "storage/ProjectSwap.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/WholeFileCopy.h"
#include "storage/ProjectSiblings.h"
#include "storage/SaveLeftovers.h"
#include "storage/SaveRoom.h"
#include "storage/SaveWorkFolder.h"

namespace {

QMutex hookLock;
ProjectSwap::Hook beforeSwap;

void runBeforeSwap(const QString& project)
{
    ProjectSwap::Hook hook;
    {
        QMutexLocker lock(&hookLock);
        hook = beforeSwap;
    }
    if (hook) {
        hook(project);
    }
}

void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

void appendLeftovers(QStringList* leftovers, const QStringList& more)
{
    if (leftovers) {
        leftovers->append(more);
    }
}

// What appeared in the previous folder `backup` after its entries were
// carried, moved into the project folder now in its place. When something
// cannot be, the previous folder is kept with it (said in the log).
bool carriedLater(const QString& backup, const QString& project, const CarriedEntries::Taken& taken,
                  bool* moved)
{
    QString error;
    if (CarriedEntries::carryLater(backup, project, taken, &error, moved)) {
        return true;
    }
    qWarning().noquote() << error << "The previous project folder is kept as" << backup;
    return false;
}

// A name in `parent` that nothing uses yet: `prefix` and a number.
QString freeSiblingPath(const QString& parent, const QString& prefix)
{
    for (int attempt = 0;; ++attempt) {
        const QString candidate = QDir(parent).filePath(prefix + QString::number(attempt));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
            return candidate;
        }
    }
}

// Whether `synced` went well; its failure as the save's error.
bool reachedDisk(const WholeFileCopy::Result& synced, QString* error)
{
    if (!synced) {
        setError(error, QStringLiteral("The saved project could not be written to the disk: %1.")
                            .arg(synced.reason));
    }
    return bool(synced);
}

// Whether all the new project folder `folder` holds reached the disk: the
// volume synced once when files were `copied` in full, else (hard links
// and the save's own files, synced as they were written) each of its
// folders; its failure as the save's error.
bool newFolderReachedDisk(const QString& folder, bool copied, qint64 needed, QString* error)
{
    if (copied) {
        return SaveRoom::volumeTookAll(folder, needed, error);
    }
    QStringList folders{folder};
    QDirIterator below(folder, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (below.hasNext()) {
        folders << below.next();
    }
    return std::all_of(folders.begin(), folders.end(), [&](const QString& one) {
        return reachedDisk(WholeFileCopy::syncFolder(one), error);
    });
}

// Whether the swap in `parent` reached the disk: the folder's renames, and
// all the volume holds when entries were `moved` into the new folder after
// it; its failure as the save's error.
bool swapReachedDisk(const QString& parent, bool moved, qint64 needed, QString* error)
{
    if (moved && !SaveRoom::volumeTookAll(parent, needed, error)) {
        return false;
    }
    return reachedDisk(WholeFileCopy::syncFolder(parent), error);
}

// Whether an exchange failed with `error` because the file system offers
// none (exFAT, FUSE volumes, network shares; an older kernel).
bool exchangeRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Puts `fresh` in the place of the project folder `project`; what was there
// (when `hadPrevious`) goes aside to `backup`. Answers where it went; none,
// with `error` set, when the swap failed: what was there is then at the
// project's name again, without its marker `asideMarker` (none when empty).
std::optional<QString> putInPlace(SaveWorkFolder& fresh, const QString& project,
                                  const QString& backup, bool hadPrevious,
                                  const QString& asideMarker, QString* error)
{
    const auto unmark = [&] {
        if (!asideMarker.isEmpty()) {
            QFile::remove(asideMarker);
        }
    };
    if (hadPrevious) {
        // In one step where the file system takes it: the project's name
        // never leads nowhere. The previous folder, now at the working
        // folder's name, then goes to its set-aside name; where that rename
        // fails, it is set aside where it is.
        const QString former = fresh.path();
        const int exchanged = fresh.exchangeWith(project);
        if (exchanged == 0) {
            return QDir().rename(former, backup) ? backup : former;
        }
        if (!exchangeRefused(exchanged)) {
            unmark();
            setError(error, QStringLiteral("The new project could not be moved into place: %1.")
                                .arg(QString::fromLocal8Bit(std::strerror(exchanged))));
            return std::nullopt;
        }
        if (!QDir().rename(project, backup)) {
            unmark();
            setError(error, QStringLiteral("The previous project could not be moved aside."));
            return std::nullopt;
        }
    }
    if (!fresh.moveTo(project)) {
        if (hadPrevious && QDir().rename(backup, project)) {
            unmark();
        }
        setError(error, QStringLiteral("The new project could not be moved into place."));
        return std::nullopt;
    }
    return backup;
}

}  // namespace

bool ProjectSwap::swapIn(SaveWorkFolder& fresh, const QFileInfo& target, const Written& written,
                         QString* error, QStringList* leftovers,
                         const std::function<bool()>& mayReplace, bool* swapped)
{
    const QString parent = target.absolutePath();
    const QString finalPath = target.absoluteFilePath();
    const bool hadPrevious = target.exists() || target.isSymLink();
    // One token in both folders ties the previous folder, once set aside, to
    // the one that took its place (see SaveWorkFolder). A previous folder
    // closed to writing takes none: a cut swap then leaves it to the user.
    const QByteArray token = SaveWorkFolder::newToken();
    if (!SaveWorkFolder::writeMarker(fresh.path(), SaveWorkFolder::SwapFileName, token)) {
        setError(error, QStringLiteral("The new project could not be written completely."));
        return false;
    }
    const QString asideMarker = QDir(finalPath).filePath(SaveWorkFolder::AsideFileName);
    const bool marked = target.isDir() && SaveWorkFolder::writeMarker(
                                              finalPath, SaveWorkFolder::AsideFileName, token);
    // All the new folder holds (full copies, links, folders, markers) on the
    // disk before the previous folder goes.
    if (!newFolderReachedDisk(fresh.path(), written.copiedInFull, written.needed, error)) {
        if (marked) {
            QFile::remove(asideMarker);
        }
        return false;
    }
    const QString backup = freeSiblingPath(parent, SaveWorkFolder::asidePrefix(target.fileName()));
    runBeforeSwap(finalPath);
    if (mayReplace && !mayReplace()) {
        if (marked) {
            QFile::remove(asideMarker);
        }
        return false;
    }
    const std::optional<QString> aside =
        putInPlace(fresh, finalPath, backup, hadPrevious, marked ? asideMarker : QString(), error);
    if (!aside) {
        return false;
    }
    if (swapped) {
        *swapped = true;
    }
    const QFileInfo previous(*aside);
    const bool setAside = previous.isDir() && !previous.isSymLink();
    bool moved = false;
    const bool allCarried = !setAside || carriedLater(*aside, finalPath, written.taken, &moved);
    if (!allCarried) {
        QFile::remove(QDir(*aside).filePath(SaveWorkFolder::AsideFileName));
    }
    // Saved means on the disk: the renames, and what was moved over since,
    // before the save is done. The previous folder goes after.
    if (!swapReachedDisk(parent, moved, written.needed, error)) {
        return false;
    }
    if (setAside && allCarried) {
        appendLeftovers(leftovers, SaveLeftovers::removeSetAside(*aside, finalPath));
    } else {
        if (hadPrevious && !setAside) {
            QFile::remove(*aside);  // a file or a link was there
        }
        // No previous folder holds the swap's token: its mark goes.
        QFile::remove(QDir(finalPath).filePath(SaveWorkFolder::SwapFileName));
    }
    if (!written.leftoversRemoved) {
        appendLeftovers(leftovers, SaveLeftovers::removeFor(ProjectSiblings::of(finalPath)));
    }
    return true;
}

void ProjectSwap::setBeforeSwap(Hook hook)
{
    QMutexLocker lock(&hookLock);
    beforeSwap = std::move(hook);
}
