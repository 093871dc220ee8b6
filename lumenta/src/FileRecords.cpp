#include "FileRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <utility>

namespace lumenta {

namespace {

// A file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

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
    // The change time moves with every write, whatever the modification
    // time is set to after; the digest tells a file put back with another's
    // times (a copy kept with its times).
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
    return QStringLiteral("%1:%2:%3:%4:%5:%6")
        .arg(status.st_dev)
        .arg(status.st_ino)
        .arg(status.st_size)
        .arg(timeOf(status.st_mtim), timeOf(status.st_ctim),
             QString::fromLatin1(digest.result().toHex()));
}

QString FileRecords::folder() const
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QLatin1Char('/') + m_folder;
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

int FileRecords::openFolder(bool make, QString* error) const
{
    const QString records = folder();
    if (records.isEmpty()) {
        *error = QStringLiteral("no cache folder");
        return -1;
    }
    if (make && !QDir().mkpath(records)) {
        *error = QStringLiteral("the folder cannot be made");
        return -1;
    }
    const int fd = ::open(QFile::encodeName(records).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = errno == ELOOP || errno == ENOTDIR
                     ? QStringLiteral("the folder's name is a link, or no folder")
                     : QString::fromLocal8Bit(std::strerror(errno));
    }
    return fd;
}

std::optional<QByteArray> FileRecords::recalled(const QString& path, const QString& identity) const
{
    QByteArray canonical;
    const QByteArray name = recordOf(path, &canonical);
    QString error;
    const Descriptor dir(name.isEmpty() || identity.isEmpty() ? -1 : openFolder(false, &error));
    const Descriptor file(dir.fd() < 0 ? -1
                                       : ::openat(dir.fd(), name.constData(),
                                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > maxBytes()) {
        return std::nullopt;
    }
    const std::optional<QByteArray> content = readAt(file.fd(), maxBytes() + 1, 0);
    const QByteArray head = headOf(canonical, identity);
    if (!content || content->size() > maxBytes() || !content->startsWith(head)) {
        return std::nullopt;
    }
    // Used now: among the last to go.
    ::futimens(file.fd(), nullptr);
    return content->mid(head.size());
}

QString FileRecords::writeOver(int dir, const QByteArray& name, const QByteArray& content)
{
    const QByteArray temporary =
        name + ".new-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    const Descriptor out(::openat(dir, temporary.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.fd() < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    qint64 done = 0;
    while (done < content.size()) {
        const ssize_t wrote = ::write(out.fd(), content.constData() + done,
                                      static_cast<size_t>(content.size() - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            break;
        }
        done += wrote;
    }
    // Whole before it takes the name.
    const bool written = done == content.size() && ::fsync(out.fd()) == 0 &&
                         ::renameat(dir, temporary.constData(), dir, name.constData()) == 0;
    if (!written) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
        ::unlinkat(dir, temporary.constData(), 0);
        return reason;
    }
    return {};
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
        const Descriptor dir(openFolder(true, &error));
        if (dir.fd() >= 0) {
            error = writeOver(dir.fd(), name, content);
        }
        if (error.isEmpty()) {
            prune(dir.fd());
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

void FileRecords::prune(int dir) const
{
    // Newest first (a record recalled is touched).
    const QFileInfoList records = QDir(folder()).entryInfoList(
        {QStringLiteral("*.record")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
    for (qsizetype i = m_capacity; i < records.size(); ++i) {
        ::unlinkat(dir, QFile::encodeName(records[i].fileName()).constData(), 0);
    }
}

}  // namespace lumenta
