#include "FileRecords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <utility>

#include "platform/CacheFolder.h"

namespace lumenta {

namespace {

// Up to `size` bytes of `fd` from `position` on (fewer at its end); empty
// when it cannot be read.
std::optional<QByteArray> readAt(int fd, qint64 size, qint64 position)
{
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    qint64 done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(fd, bytes.data() + done, static_cast<size_t>(size - done), position + done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.truncate(static_cast<qsizetype>(done));
    return bytes;
}

QString timeOf(const timespec& time)
{
    return QStringLiteral("%1.%2").arg(time.tv_sec).arg(time.tv_nsec, 9, 10, QLatin1Char('0'));
}

}  // namespace

FileRecords::FileRecords(QString folder, QByteArray format, int capacity)
    : m_folder(std::move(folder)), m_format(std::move(format)), m_capacity(capacity)
{
}

QString FileRecords::identityOf(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    // What a save's hard link (it moves the change time) and a remount (on
    // exFAT and FAT the inode is made anew) leave as it was: the size, the
    // modification time and the bytes. The digest tells a file put back with
    // another's times (a copy kept with its times), or rewritten in place
    // with its time set back, wherever its head or tail changed; a reader of
    // a record checks what it names in the file itself.
    constexpr qint64 kMebibyte = 1024 * 1024;
    const std::optional<QByteArray> head = readAt(fd, kMebibyte, 0);
    const qint64 tailFrom =
        qMax(qMin<qint64>(status.st_size, kMebibyte), status.st_size - kMebibyte);
    const std::optional<QByteArray> tail = readAt(fd, status.st_size - tailFrom, tailFrom);
    if (!head || !tail) {
        return {};
    }
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(*head);
    digest.addData(*tail);
    return QStringLiteral("%1:%2:%3")
        .arg(status.st_size)
        .arg(timeOf(status.st_mtim), QString::fromLatin1(digest.result().toHex()));
}

QString FileRecords::folder() const
{
    return CacheFolder::pathOf(m_folder);
}

QByteArray FileRecords::recordOf(const QString& path, QByteArray* canonical)
{
    *canonical = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    if (canonical->isEmpty()) {
        return {};
    }
    return QCryptographicHash::hash(*canonical, QCryptographicHash::Sha1).toHex() + ".record";
}

QByteArray FileRecords::headOf(const QByteArray& canonical, const QString& identity) const
{
    return m_format + '\n' + canonical.toPercentEncoding("/") + '\n' + identity.toUtf8() + '\n';
}

std::optional<QByteArray> FileRecords::recalled(const QString& path, const QString& identity) const
{
    QByteArray canonical;
    const QByteArray name = recordOf(path, &canonical);
    if (name.isEmpty() || identity.isEmpty()) {
        return std::nullopt;
    }
    const CacheFolder records(m_folder, false);
    const std::optional<QByteArray> content = records.read(name, maxBytes());
    const QByteArray head = headOf(canonical, identity);
    if (!content || !content->startsWith(head)) {
        return std::nullopt;
    }
    // Used now: among the last to go.
    records.touch(name);
    return content->mid(head.size());
}

bool FileRecords::record(const QString& path, const QString& identity, const QByteArray& body) const
{
    QByteArray canonical;
    const QByteArray name = recordOf(path, &canonical);
    const QByteArray content = headOf(canonical, identity) + body;
    QString error;
    if (name.isEmpty() || identity.isEmpty()) {
        error = QStringLiteral("the file has no canonical path");
    } else if (content.size() > maxBytes()) {
        error = QStringLiteral("the record would be too large");
    } else {
        const CacheFolder records(m_folder, true);
        error = records.write(name, content);
        if (error.isEmpty()) {
            prune(records);
        }
    }
    if (!error.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "Lumenta: cannot record what reading %1 found (in %2): %3; "
                                    "it is read again next time")
                                    .arg(path, folder(), error);
        return false;
    }
    return true;
}

void FileRecords::prune(const CacheFolder& records) const
{
    // Newest first (a record recalled is touched).
    const QFileInfoList kept =
        QDir(records.path())
            .entryInfoList({QStringLiteral("*.record")}, QDir::Files | QDir::Hidden | QDir::System,
                           QDir::Time);
    for (qsizetype i = m_capacity; i < kept.size(); ++i) {
        records.remove(QFile::encodeName(kept[i].fileName()));
    }
}

}  // namespace lumenta
