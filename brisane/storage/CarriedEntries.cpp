#include "storage/CarriedEntries.h"

#include <sys/stat.h>
#include <QFile>
#include <filesystem>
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

// The bytes an entry carried onto `device` takes there (see roomNeeded).
qint64 roomOf(const fs::path& entry, dev_t device, bool hardLinks, qint64 block)
{
    struct stat status {};
    if (::lstat(entry.c_str(), &status) != 0) {
        return 0;
    }
    if (S_ISDIR(status.st_mode)) {
        return block;
    }
    if (S_ISREG(status.st_mode) && (!hardLinks || status.st_dev != device)) {
        return inBlocks(status.st_size, block);
    }
    return S_ISLNK(status.st_mode) ? block : 0;
}

struct Carry {
    fs::path previousRoot;
    QString* error;
    CarriedEntries::Copies* copies;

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
        fs::directory_iterator it(from, code);
        for (; !code && it != fs::directory_iterator(); it.increment(code)) {
            const fs::path entry = it->path();
            if (top && CarriedEntries::isSavesOwn(textOf(entry.filename()))) {
                continue;
            }
            if (!one(entry, to / entry.filename())) {
                return false;
            }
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
        std::error_code code;
        const fs::file_status status = fs::symlink_status(from, code);
        if (code) {
            return fail(from, code);
        }
        switch (status.type()) {
            case fs::file_type::symlink:
                return link(from, to);
            case fs::file_type::directory:
                return folder(from, to, false);
            case fs::file_type::regular:
                return file(from, to);
            default:
                return fail(from, QStringLiteral("it is neither a file, a folder nor a link"));
        }
    }
};

}  // namespace

bool CarriedEntries::isSavesOwn(const QString& name)
{
    return name == ProjectDocument::DataFileName || name == DVDFileSource::FolderName ||
           name == SlideshowFiles::PhotoFolderName || name == SlideshowFiles::AudioFolderName ||
           name == SaveWorkFolder::OwnerFileName || name == SaveWorkFolder::SwapFileName ||
           name == SaveWorkFolder::AsideFileName;
}

bool CarriedEntries::carry(const QString& previous, const QString& fresh, QString* error,
                           Copies* copies)
{
    if (copies) {
        *copies = {};
    }
    const Carry carry{pathOf(previous), error, copies};
    return carry.folder(pathOf(previous), pathOf(fresh), true);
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
