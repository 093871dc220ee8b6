#include "storage/CarriedEntries.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <QFile>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "media/SlideshowFiles.h"
#include "model/DVDFileSource.h"
#include "platform/WholeFileCopy.h"
#include "storage/ProjectDocument.h"
#include "storage/SaveWorkFolder.h"

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString textOf(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

qint64 inBlocks(qint64 bytes, qint64 block)
{
    return (bytes + block - 1) / block * block;
}

std::optional<struct stat> statusOf(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

// The bytes an entry carried onto `device` takes there (see roomNeeded).
qint64 roomOf(const fs::path& entry, dev_t device, bool hardLinks, qint64 block)
{
    const std::optional<struct stat> status = statusOf(entry);
    if (!status) {
        return 0;
    }
    if (S_ISDIR(status->st_mode)) {
        return block;
    }
    if (S_ISREG(status->st_mode) && (!hardLinks || status->st_dev != device)) {
        return inBlocks(status->st_size, block);
    }
    return S_ISLNK(status->st_mode) ? block : 0;
}

qint64 modifiedOf(const struct stat& status)
{
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

CarriedEntries::Entry entryOf(const struct stat& status)
{
    CarriedEntries::Entry entry;
    entry.device = status.st_dev;
    entry.inode = status.st_ino;
    entry.type = status.st_mode & S_IFMT;
    entry.size = status.st_size;
    entry.modified = modifiedOf(status);
    return entry;
}

// Whether an entry is as it was when it was carried.
bool isUnchanged(const CarriedEntries::Entry& then, const struct stat& now)
{
    CarriedEntries::Entry same = entryOf(now);
    same.madeSize = then.madeSize;
    same.madeModified = then.madeModified;
    return same == then;
}

// Whether what the carry made for an entry is still as it made it: a copy
// written to in place keeps its inode, so its size and time tell.
bool isAsMade(const CarriedEntries::Entry& then, const struct stat& made)
{
    return (made.st_mode & S_IFMT) == then.type && made.st_size == then.madeSize &&
           modifiedOf(made) == then.madeModified;
}

// Hands `each` every entry of the folder `from` (at the top, all but the
// save's own) while it answers true; false once it answered false. An error
// of the listing ends the walk and is left in `code`.
template <typename Each>
bool eachEntry(const fs::path& from, bool top, std::error_code& code, Each each)
{
    fs::directory_iterator it(from, code);
    for (; !code && it != fs::directory_iterator(); it.increment(code)) {
        const fs::path entry = it->path();
        if (top && CarriedEntries::isSavesOwn(textOf(entry.filename()))) {
            continue;
        }
        if (!each(entry)) {
            return false;
        }
    }
    return true;
}

struct Carry {
    fs::path previousRoot;
    QString* error;
    CarriedEntries::Copies* copies;
    CarriedEntries::Taken* taken = nullptr;

    bool fail(const fs::path& entry, const QString& reason) const
    {
        if (error) {
            *error = QStringLiteral(
                         "\"%1\" in the project folder cannot be kept in the saved "
                         "project: %2.")
                         .arg(textOf(entry.lexically_relative(previousRoot)), reason);
        }
        return false;
    }
    bool fail(const fs::path& entry, const std::error_code& code) const
    {
        return fail(entry, QString::fromLocal8Bit(code.message()));
    }

    bool file(const fs::path& from, const fs::path& to) const
    {
        std::error_code code;
        fs::create_hard_link(from, to, code);
        if (!code) {
            return true;
        }
        // A volume without hard links (or a folder of another volume inside
        // the project): a full copy, checked whole.
        const WholeFileCopy::Result copied = WholeFileCopy::copy(textOf(from), textOf(to));
        if (copies) {
            copies->made = true;
            copies->diskFull = !copied && copied.isDiskFull();
        }
        return copied || fail(from, copied.reason);
    }

    bool link(const fs::path& from, const fs::path& to) const
    {
        std::error_code code;
        const fs::path target = fs::read_symlink(from, code);
        if (!code) {
            fs::create_symlink(target, to, code);
        }
        return !code || fail(from, code);
    }

    bool folder(const fs::path& from, const fs::path& to, bool top) const
    {
        std::error_code code;
        if (!top) {
            fs::create_directory(to, code);
            if (code) {
                return fail(from, code);
            }
        }
        if (!eachEntry(from, top, code,
                       [&](const fs::path& entry) { return one(entry, to / entry.filename()); })) {
            return false;
        }
        if (code) {
            return fail(from, code);
        }
        // Its permissions last: a folder closed to writing is filled first.
        if (!top) {
            fs::permissions(to, fs::status(from, code).permissions(), code);
        }
        return !code || fail(from, code);
    }

    bool one(const fs::path& from, const fs::path& to) const
    {
        const std::optional<struct stat> before = statusOf(from);
        if (!before) {
            return fail(from, std::error_code(errno, std::generic_category()));
        }
        bool carried = false;
        switch (before->st_mode & S_IFMT) {
            case S_IFLNK:
                carried = link(from, to);
                break;
            case S_IFDIR:
                carried = folder(from, to, false);
                break;
            case S_IFREG:
                carried = file(from, to);
                break;
            default:
                return fail(from, QStringLiteral("it is neither a file, a folder nor a link"));
        }
        if (carried && taken) {
            CarriedEntries::Entry entry = entryOf(*before);
            if (const std::optional<struct stat> made = statusOf(to)) {
                entry.madeSize = made->st_size;
                entry.madeModified = modifiedOf(*made);
            }
            taken->insert(QByteArray::fromStdString(from.lexically_relative(previousRoot).string()),
                          entry);
        }
        return carried;
    }
};

// Renames `from` to `to`, over what is there only when `replace`: 0 or the
// error.
int renameEntry(const fs::path& from, const fs::path& to, bool replace)
{
    if (replace) {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system that does not take the flag.
    if (statusOf(to)) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// CarriedEntries::carryLater below one folder.
struct LateCarry {
    const Carry& carry;
    const CarriedEntries::Taken& taken;
    bool* moved;

    // Moves `from` to `to` (over it when `replace`); across volumes, a copy.
    bool move(const fs::path& from, const fs::path& to, bool replace) const
    {
        if (moved) {
            *moved = true;
        }
        const int renamed = renameEntry(from, to, replace);
        if (renamed == 0) {
            return true;
        }
        if (renamed != EXDEV) {
            return carry.fail(from, std::error_code(renamed, std::generic_category()));
        }
        std::error_code code;
        if (replace) {
            fs::remove(to, code);
        }
        return carry.one(from, to);
    }

    bool folder(const fs::path& from, const fs::path& to, bool top) const
    {
        std::error_code code;
        return eachEntry(
                   from, top, code,
                   [&](const fs::path& entry) { return one(entry, to / entry.filename()); }) &&
               (!code || carry.fail(from, code));
    }

    bool one(const fs::path& from, const fs::path& to) const
    {
        const std::optional<struct stat> now = statusOf(from);
        if (!now) {
            return true;  // gone meanwhile
        }
        const std::optional<struct stat> made = statusOf(to);
        const auto then = taken.constFind(
            QByteArray::fromStdString(from.lexically_relative(carry.previousRoot).string()));
        if (then == taken.constEnd()) {
            // New since the carry; a name taken in the new folder was taken
            // after the swap, and what is there is newer. A folder made on
            // both sides takes what the new one lacks.
            if (made && S_ISDIR(now->st_mode) && S_ISDIR(made->st_mode)) {
                return folder(from, to, false);
            }
            return made || move(from, to, false);
        }
        if (S_ISDIR(now->st_mode) && then->type == S_IFDIR) {
            return !made || !S_ISDIR(made->st_mode) || folder(from, to, false);
        }
        // Replaced or rewritten since the carry: over what the carry made,
        // unless that was replaced or written to in the new folder too (a
        // file written to in place is its link there already).
        if (isUnchanged(*then, *now) || !made || !isAsMade(*then, *made) ||
            (made->st_ino == now->st_ino && made->st_dev == now->st_dev)) {
            return true;
        }
        if (S_ISDIR(made->st_mode)) {
            return carry.fail(from, std::error_code(EISDIR, std::generic_category()));
        }
        if (S_ISDIR(now->st_mode) && ::unlink(to.c_str()) != 0) {
            return carry.fail(from, std::error_code(errno, std::generic_category()));
        }
        return move(from, to, !S_ISDIR(now->st_mode));
    }
};

}  // namespace

bool CarriedEntries::isSavesOwn(const QString& name)
{
    return name == ProjectDocument::DataFileName || name == DVDFileSource::FolderName ||
           name == SlideshowFiles::PhotoFolderName || name == SlideshowFiles::AudioFolderName ||
           name == SaveWorkFolder::OwnerFileName || name == SaveWorkFolder::SwapFileName ||
           name == SaveWorkFolder::AsideFileName || name == SaveWorkFolder::MovedFileName;
}

bool CarriedEntries::carry(const QString& previous, const QString& fresh, QString* error,
                           Copies* copies, Taken* taken)
{
    if (copies) {
        *copies = {};
    }
    const Carry carry{pathOf(previous), error, copies, taken};
    return carry.folder(pathOf(previous), pathOf(fresh), true);
}

bool CarriedEntries::carryLater(const QString& previous, const QString& fresh, const Taken& taken,
                                QString* error, bool* moved)
{
    if (moved) {
        *moved = false;
    }
    const Carry carry{pathOf(previous), error, nullptr, nullptr};
    return LateCarry{carry, taken, moved}.folder(pathOf(previous), pathOf(fresh), true);
}

qint64 CarriedEntries::roomNeeded(const QString& previous, dev_t device, bool hardLinks,
                                  qint64 block)
{
    qint64 needed = 0;
    std::error_code code;
    for (fs::directory_iterator top(pathOf(previous), code);
         !code && top != fs::directory_iterator(); top.increment(code)) {
        const fs::path entry = top->path();
        if (isSavesOwn(textOf(entry.filename()))) {
            continue;
        }
        needed += roomOf(entry, device, hardLinks, block);
        if (!top->is_directory(code) || top->is_symlink(code)) {
            continue;
        }
        for (fs::recursive_directory_iterator below(entry, code);
             !code && below != fs::recursive_directory_iterator(); below.increment(code)) {
            needed += roomOf(below->path(), device, hardLinks, block);
        }
        code.clear();
    }
    return needed;
}
