#include "storage/ProjectChangeCheck.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/BoundedFile.h"
#include "storage/ProjectDocument.h"

namespace {

// A "project.data" larger than any archive is told by its size and time only.
constexpr qint64 LargestHashedFile = qint64(128) << 20;

// An exclusive advisory lock on a folder, held while the object lives; none
// where the file system has no such locks (the save then runs unguarded).
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int locked = -1;
        while (m_fd >= 0 && (locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            qWarning().noquote()
                << QStringLiteral("Saves into %1 cannot exclude each other.").arg(folder);
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0) {
            ::close(m_fd);  // lets go of the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    const int m_fd;
};

}  // namespace

ProjectChangeCheck::Stamp ProjectChangeCheck::stampOf(const QString& folder)
{
    const QString path = QDir(folder).filePath(ProjectDocument::DataFileName);
    const QFileInfo info(path);
    // Read through the bounded reader: a pipe or a device is never opened.
    if (const auto bytes = BoundedFile::read(path, LargestHashedFile)) {
        return {true, QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256)};
    }
    return {info.exists() || info.isSymLink(),
            QByteArray::number(info.size()) + ' ' +
                QByteArray::number(info.lastModified().toMSecsSinceEpoch())};
}

ProjectChangeCheck::Result ProjectChangeCheck::saveUnlessChanged(
    const QString& folder, const std::optional<Stamp>& expected, const std::function<bool()>& save)
{
    const FolderLock lock(QFileInfo(QDir::cleanPath(folder)).absolutePath());
    // A project that is gone (moved or removed) holds nothing to lose.
    const Stamp now = stampOf(folder);
    if (expected && now.exists && now != *expected) {
        return {Outcome::ChangedOnDisk, {}};
    }
    if (!save()) {
        return {Outcome::Failed, {}};
    }
    return {Outcome::Saved, stampOf(folder)};
}
