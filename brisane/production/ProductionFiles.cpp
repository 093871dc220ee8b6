/*
 * Moves and clears production files without ever replacing what is at a target. `move` is the
 * core. It checks the source, refuses a taken name, and tries a rename that fails on a taken name
 * (`renameNoReplace`, with hard-link and check-then-rename fallbacks). On any other failure it
 * copies the item whole under a hidden sibling name, syncs it, renames that into place the same
 * way and syncs the folder before the source is removed. `moveItem` and `moveToFreeName` both go
 * through `move`; the latter walks `numberedPath` names while `move` answers Taken.
 */
#include "production/ProductionFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/TreeRemoval.h"
#include "platform/WholeFileCopy.h"

namespace {

// `QFileInfo::exists` follows links, so a dangling link answers false; `isSymLink` makes it count
// as taken all the same.
bool existsAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Renames `from` to `to` unless something is at `to`, in one step: 0, or
// the error (EEXIST or ENOTEMPTY when the name is taken).
int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return 0;
    }
    // `EINVAL` or `ENOSYS` mean the flag or the call is not supported. Any other error, such as
    // `EEXIST` or `EXDEV`, goes back to the caller, which copies on `EXDEV`.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system that does not take the flag: a hard link of a file
    // fails on a taken name just as well.
    struct stat status {};
    // `lstat`, so a link as the source is judged as the link itself, not what it points to.
    if (::lstat(source.constData(), &status) != 0) {
        return errno;
    }
    if (!S_ISDIR(status.st_mode)) {
        // `link` takes the new name in one step and fails with `EEXIST` when it is taken. Only
        // after it succeeds is the old name dropped.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return 0;
        }
        // `EPERM` or `EOPNOTSUPP`: the file system has no hard links for this, so the
        // check-then-rename below is used.
        if (errno != EPERM && errno != EOPNOTSUPP) {
            return errno;
        }
    }
    // Neither: a folder is never renamed over one that holds anything.
    if (existsAt(to)) {
        return EEXIST;
    }
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// Renaming a folder onto a folder that holds something reports either code, so both count as a
// taken name.
bool isTaken(int error)
{
    return error == EEXIST || error == ENOTEMPTY;
}

QString takenMessage(const QString& to)
{
    return QStringLiteral("something is already at %1").arg(to);
}

// A hidden name beside `to` that nothing uses yet.
QString hiddenSibling(const QString& to)
{
    // Built in the folder of `to`, so the final rename stays on one file system. The name is "." +
    // name + ".moving-" + 8 hex digits of a random 32-bit number, e.g. "/out/N.iso" gives
    // "/out/.N.iso.moving-1a2b3c4d". It draws again until the name is free.
    const QFileInfo target(to);
    for (;;) {
        const QString candidate =
            target.absolutePath() + QStringLiteral("/.") + target.fileName() +
            QStringLiteral(".moving-%1")
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!existsAt(candidate)) {
            return candidate;
        }
    }
}

// Stops at the first entry that cannot be made or copied, with `error` set; what was copied so far
// stays for the caller to remove.
bool copyTree(const QString& from, const QString& to, QString* error)
{
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("cannot create %1").arg(to);
        return false;
    }
    // Without `FollowSymlinks` the iterator does not descend into linked folders; such a link goes
    // to `WholeFileCopy` like a file.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The entry's path below `from`, put below `to`: from "/a/x", entry "/a/x/sub/f" becomes
        // to + "/sub/f".
        const QString target = to + source.mid(from.size());
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink()) {
            if (!QDir().mkpath(target)) {
                *error = QStringLiteral("cannot create %1").arg(target);
                return false;
            }
        } else if (const WholeFileCopy::Result copied = WholeFileCopy::copy(source, target);
                   !copied) {
            *error = QStringLiteral("cannot copy %1 to %2: %3").arg(source, target, copied.reason);
            return false;
        }
    }
    return true;
}

// Copies a file or a folder whole, and syncs the volume it went to.
bool copyWhole(const QFileInfo& source, const QString& from, const QString& to, QString* error)
{
    if (source.isDir()) {
        if (!copyTree(from, to, error)) {
            return false;
        }
    } else if (const WholeFileCopy::Result copied = WholeFileCopy::copy(from, to); !copied) {
        *error = QStringLiteral("cannot copy %1 to %2: %3").arg(from, to, copied.reason);
        return false;
    }
    // Syncs the volume of the copy's folder, so the data is on the disk before the copy is renamed
    // into place.
    const WholeFileCopy::Result synced = WholeFileCopy::syncVolume(QFileInfo(to).absolutePath());
    if (!synced) {
        *error = QStringLiteral("cannot write %1 to the disk: %2").arg(to, synced.reason);
    }
    return bool(synced);
}

// Taken is kept apart from Failed so that `moveToFreeName` tries the next number instead of giving
// up.
enum class Moved { Yes, Taken, Failed };

// ProductionFiles::moveItem, telling a taken name apart.
Moved move(const QString& from, const QString& to, QString& message)
{
    const QFileInfo source(from);
    if (!source.exists()) {
        message = QStringLiteral("%1 does not exist").arg(from);
        return Moved::Failed;
    }
    // A name taken already answers at once, before anything is made or copied. The rename below
    // still refuses a name taken meanwhile.
    if (existsAt(to)) {
        message = takenMessage(to);
        return Moved::Taken;
    }
    // If the parents cannot be made, the rename or the copy that follows fails and reports it.
    QDir().mkpath(QFileInfo(to).absolutePath());
    const int renamed = renameNoReplace(from, to);
    if (renamed == 0) {
        return Moved::Yes;
    }
    // Any other rename error, such as `EXDEV` for another file system, falls through to copying.
    if (isTaken(renamed)) {
        message = takenMessage(to);
        return Moved::Taken;
    }
    // Another file system: a copy under a hidden name, whole and on the
    // disk, then into place, and that rename on the disk too before the
    // original goes.
    const QString copy = hiddenSibling(to);
    message.clear();
    const bool copied = copyWhole(source, from, copy, &message);
    // `placed` only matters when the copy succeeded; 0 otherwise keeps it out of the checks below.
    const int placed = copied ? renameNoReplace(copy, to) : 0;
    if (copied && placed == 0) {
        // The folder sync puts the new name itself on the disk, so the source is removed only once
        // the moved item is there.
        const WholeFileCopy::Result synced =
            WholeFileCopy::syncFolder(QFileInfo(to).absolutePath());
        if (synced) {
            ProductionFiles::removeItem(from);
            return Moved::Yes;
        }
        message = QStringLiteral("cannot write %1 to the disk: %2").arg(to, synced.reason);
        // The item at `to` is taken back out, since its name is not known to be on the disk; the
        // source still holds everything.
        ProductionFiles::removeItem(to);
        return Moved::Failed;
    }
    // Reached when the copy or its rename failed: the hidden copy goes, and the source is left as
    // it was.
    ProductionFiles::removeItem(copy);
    if (!copied) {
        if (message.isEmpty()) {
            message = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        }
        return Moved::Failed;
    }
    if (isTaken(placed)) {
        message = takenMessage(to);
        return Moved::Taken;
    }
    message = QStringLiteral("cannot move %1 to %2: %3")
                  .arg(from, to, QString::fromLocal8Bit(std::strerror(placed)));
    return Moved::Failed;
}

}  // namespace

// The link test comes first because `QFileInfo` otherwise reports on the link's target. A missing
// path is a placeholder. Anything that is neither a regular file nor a folder is not.
bool ProductionFiles::isPlaceholder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return false;
    }
    if (!info.exists()) {
        return true;
    }
    if (info.isFile()) {
        return info.size() == 0;
    }
    return info.isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
}

// `rmdir` removes only an empty folder. The answer is read from the path afterwards, so a path
// with nothing at it answers true.
bool ProductionFiles::removePlaceholder(const QString& path)
{
    if (!isPlaceholder(path)) {
        return false;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        QDir().rmdir(path);
    } else if (info.exists()) {
        QFile::remove(path);
    }
    return !QFileInfo::exists(path);
}

bool ProductionFiles::moveItem(const QString& from, const QString& to, QString* error)
{
    QString ignored;
    // With a null `error`, the message goes to a local string and is dropped.
    return move(from, to, error ? *error : ignored) == Moved::Yes;
}

// Number 0 is `to` itself. Names seen taken are skipped without calling `move`, and a name taken
// while moving (Taken) moves on to the next. For example, with N.iso and N_1.iso present, the item
// lands at N_2.iso.
QString ProductionFiles::moveToFreeName(const QString& from, const QString& to, QString* error,
                                        Numbering numbering)
{
    QString ignored;
    QString& message = error ? *error : ignored;
    for (int number = 0;; ++number) {
        const QString candidate = number == 0 ? to : numberedPath(to, number, numbering);
        if (existsAt(candidate)) {
            continue;
        }
        // Taken meanwhile: the next name; any other failure ends it.
        switch (move(from, candidate, message)) {
            case Moved::Yes:
                return candidate;
            case Moved::Taken:
                continue;
            case Moved::Failed:
                return {};
        }
    }
}

// `suffix` is the text after the last dot, and `chop` drops it with its dot: "N.iso", 2 gives
// "N_2.iso". By extension "v1.2" would give "v1_2.2", which is why folders use AtEnd to get
// "v1.2_2". A name without a dot gets "_N" at the end either way.
QString ProductionFiles::numberedPath(const QString& path, int number, Numbering numbering)
{
    const QFileInfo info(path);
    const QString suffix = numbering == Numbering::AtEnd ? QString() : info.suffix();
    QString base = info.fileName();
    if (!suffix.isEmpty()) {
        base.chop(suffix.size() + 1);
    }
    QString name = base + QLatin1Char('_') + QString::number(number);
    if (!suffix.isEmpty()) {
        name += QLatin1Char('.') + suffix;
    }
    return QDir(info.path()).filePath(name);
}

QStringList ProductionFiles::entryNames(const QString& folder)
{
    // Hidden and system entries are listed too, sorted by name.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void ProductionFiles::removeItem(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder is removed as a link; nothing is removed through it.
    if (info.isDir() && !info.isSymLink()) {
        TreeRemoval::removeRecursively(path);
    } else if (info.exists() || info.isSymLink()) {
        QFile::remove(path);
    }
}

qint64 ProductionFiles::freeBytesAt(const QString& path)
{
    QFileInfo folder(path);
    // Walks up to the nearest folder that exists: for "/mnt/out/new/dir" with only "/mnt/out"
    // there, the free space of "/mnt/out" is read. The walk stops at the root or an empty path.
    while (!folder.exists() && !folder.isRoot() && !folder.filePath().isEmpty()) {
        folder = QFileInfo(folder.absolutePath());
    }
    const QStorageInfo volume(folder.absoluteFilePath());
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

QString ProductionFiles::cannotWriteInto(const QString& folder)
{
    // A folder not made yet is made in the nearest one above it that is there.
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Stops at the root, whose `absolutePath` is itself.
    while (!QFileInfo(existing).isDir() && QFileInfo(existing).absolutePath() != existing) {
        existing = QFileInfo(existing).absolutePath();
    }
    // `QTemporaryDir` fills in the X's, makes the folder, and removes it again when `probe` goes
    // out of scope.
    const QTemporaryDir probe(QDir(existing).filePath(QStringLiteral(".brisane-output-XXXXXX")));
    if (probe.isValid()) {
        return {};
    }
    return QStringLiteral("Nothing can be written into %1 (%2).")
        .arg(QDir::toNativeSeparators(existing), probe.errorString());
}
