#include "storage/CarriedEntries.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include "media/SlideshowFiles.h"
#include "model/DVDFileSource.h"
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

struct Carry {
    fs::path previousRoot;
    QString* error;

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
        // the project): a full copy.
        code.clear();
        fs::copy_file(from, to, fs::copy_options::none, code);
        return !code || fail(from, code);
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
           name == SaveWorkFolder::OwnerFileName;
}

bool CarriedEntries::carry(const QString& previous, const QString& fresh, QString* error)
{
    const Carry carry{pathOf(previous), error};
    return carry.folder(pathOf(previous), pathOf(fresh), true);
}
